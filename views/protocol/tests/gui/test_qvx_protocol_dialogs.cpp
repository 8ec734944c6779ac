// The dialogs of qvx_protocol inside the real process, driven with keys as a user
// does: the template's own setup dialog changes a value the telegrams then show,
// the export dialog writes each of the four formats, one export at a time, and
// the view's stored arguments carry its settings over to the next view.
#include "ProtocolProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using namespace qvx::testing;
using namespace qvx::protocol::testing;
namespace fs = std::filesystem;

namespace {

// A telegram of four bytes; out shows the direction and the tag the setup dialog
// keeps in the template's settings, so the telegrams and their export show what
// the dialog's callbacks stored.
const char* const kTaggedTemplate = R"(
function split(value, dt, dirchange, bytes, filter)
    if #bytes == 1 then
        return STARTED
    elseif #bytes == 4 then
        return COMPLETED
    end
    return MODIFIED
end

function out(filter)
    local t = telegrams.this()
    if not t then
        return
    end
    box.text{caption = "Dir", text = t:dir() == 1 and "A" or "B"}
    box.text{caption = "Tag", text = tostring(widgets.tag or "none")}
end

function dialog()
    widgets.Label{text = "Tag", row = 1, col = 1}
    widgets.TextCtrl{name = "tag", value = "", row = 1, col = 2}
    widgets.CheckBox{name = "loud", label = "Upper case", row = 2, col = 2}
end

function callback_tag(v)
    widgets.tag = v
end

function callback_loud(v)
    if v == "true" then
        widgets.tag = string.upper(widgets.tag or "")
    end
end
)";

class QvxProtocolDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { wxInitAllImageHandlers(); }
};

// The keys one after another: the display hands them to the window in order.
bool Keys(const std::string& window, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
        if (!SendKeysTo(window, key))
            return false;
    return true;
}

// The stored arguments the view reported when it opened, as a list of words.
std::vector<std::string> OpenedArguments(TestServer& server, const Viewer& viewer)
{
    ReceivedMessage opened;
    if (!server.WaitForMessage(WithCode(kOpened, viewer.Pid()), std::chrono::seconds(20), &opened))
        return {};
    std::vector<std::string> words;
    std::istringstream text(opened.message.GetArguments());
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

bool HasWord(const std::vector<std::string>& words, const std::string& word)
{
    return std::find(words.begin(), words.end(), word) != words.end();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

} // namespace

TEST_F(QvxProtocolDialogs, ANewViewShowsTheFixedWidthSystemFont)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    Viewer viewer(server, {"-t", "ChangeDirWithSimpleHex", "-p", "9"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    const std::vector<std::string> stored = OpenedArguments(server, viewer);
    EXPECT_TRUE(HasWord(stored, "--system-font=1")) << ::testing::PrintToString(stored);
    const auto font = std::find_if(stored.begin(), stored.end(),
                                   [](const std::string& w) { return w.rfind("--font=", 0) == 0; });
    ASSERT_NE(font, stored.end());
    EXPECT_NE(font->find("Monospace"), std::string::npos) << *font;
    WindowShot(viewer.window, "fixed-width-font");
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST_F(QvxProtocolDialogs, BoldCaptionsAreTheDefaultAndTheStoredFlagComesBack)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* stored;
    };
    const Case cases[] = {
        {{}, "--bold-box-title=1"},
        {{"--bold-box-title=0"}, "--bold-box-title=0"},
        {{"--bold-box-title=1"}, "--bold-box-title=1"},
    };
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {"-t", "ChangeDirWithSimpleHex"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        std::vector<std::string> stored;
        {
            Viewer viewer(server, arguments);
            ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
            stored = OpenedArguments(server, viewer);
            EXPECT_TRUE(HasWord(stored, c.stored)) << c.stored << " in " << ::testing::PrintToString(stored);
            WindowShot(viewer.window,
                       "captions-bold-" + std::string(c.stored).substr(std::string(c.stored).find('=') + 1));
            ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
            EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
        }
        // The stored arguments start the next view as this one was.
        Viewer next(server, stored);
        ASSERT_TRUE(next.Start()) << next.process->ErrorText();
        EXPECT_EQ(OpenedArguments(server, next), stored);
        ASSERT_TRUE(SendKeysTo(next.window, "ctrl+q"));
        EXPECT_EQ(next.process->Wait(std::chrono::seconds(20)), 0);
    }
}

TEST_F(QvxProtocolDialogs, TheSetupDialogsValueShowsInTheTelegramsAndEveryExportFormat)
{
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    fs::create_directories(TemplateFolder(server));
    WriteTemplate(server, "Tagged", kTaggedTemplate);
    ModbusLine line{server, 1000000, {}};
    for (const char input : {'A', 'B', 'A', 'B'})
        line.Send(input, Frame({0x01, 0x07}));
    Viewer viewer(server, {"-s", "1", "-m", "2", "-t", "Tagged", "-p", "1"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    const bool followed = WaitForPublished(server, line.frames[3].first.Number(), line.frames[3].second.Number());
    WindowShot(viewer.window, "tagged-start");
    ASSERT_TRUE(followed) << PublishedTelegram(server).first << ".." << PublishedTelegram(server).second;

    // Setup: Tab leaves the telegram window for the template row (selector, its
    // button, New/Edit, Setup).
    ASSERT_TRUE(Keys(viewer.window, {"Tab", "Tab", "Tab", "Tab", "Tab", "space"}));
    std::string setup = WaitForWindowOf(viewer.Pid(), "Template setup", std::chrono::seconds(10));
    WindowShot(viewer.window, "tagged-setup-pressed");
    ASSERT_FALSE(setup.empty());
    WindowShot(setup, "setup-open");
    ASSERT_TRUE(TypeTextTo(setup, "north"));
    WindowShot(setup, "setup-typed");
    WindowShot(viewer.window, "tagged-north");
    ASSERT_TRUE(Keys(setup, {"Tab", "space"}));
    WindowShot(setup, "setup-checked");
    WindowShot(viewer.window, "tagged-upper");
    ASSERT_TRUE(CloseWithKeys(viewer.Pid(), setup, "Escape"));

    // Export of every telegram, in each format. The first dialog ticks every field;
    // the next ones keep the ticks and the file, and the format's radio button moves
    // one further each time, which gives the file the format's extension.
    const std::string home = viewer.sandbox.HomeDir();
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+a"));
    struct Format {
        const char* name;
        const char* extension;
        std::vector<std::string> keys; // from the dialog's first focus to the format
        std::vector<std::pair<std::string, std::size_t>> parts; // text and how often the file holds it
        bool throughAPipe; // the export waits for its reader: one export at a time
    };
    const std::string csv = "\"Number\",\"Dir\",\"Tag\"\n\"1\",\"A\",\"NORTH\"\n\"2\",\"B\",\"NORTH\"\n"
                            "\"3\",\"A\",\"NORTH\"\n\"4\",\"B\",\"NORTH\"\n";
    const std::string text = "Number(1) Dir(A) Tag(NORTH) \nNumber(2) Dir(B) Tag(NORTH) \n"
                             "Number(3) Dir(A) Tag(NORTH) \nNumber(4) Dir(B) Tag(NORTH) \n";
    const std::vector<std::string> toFormat = {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab", "Right", "space"};
    const Format formats[] = {
        {"csv", "csv", {"Tab", "Tab", "space"}, {{csv, 1}}, false},
        {"html",
         "html",
         toFormat,
         {{"<!DOCTYPE html>", 1}, {"Tag<br>NORTH</td>", 4}, {"Number<br>4</td>", 1}, {"Dir<br>B</td>", 2}},
         false},
        {"text", "txt", toFormat, {{text, 1}}, true},
        {"latex",
         "tex",
         toFormat,
         {{"\\begin{tabular}{*{100}{|c}|}", 4}, {"\\tbox{Tag}{NORTH}", 4}, {"\\tbox{Number}{3}", 1}},
         false},
    };
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const std::string path = home + "/telegrams." + format.extension;
        if (format.throughAPipe) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        }
        ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+e"));
        const std::string dialog = WaitForWindowOf(viewer.Pid(), "Export telegrams 1...4", std::chrono::seconds(10));
        ASSERT_FALSE(dialog.empty());
        ASSERT_TRUE(Keys(dialog, format.keys));
        WindowShot(dialog, std::string("export-") + format.name);
        ASSERT_TRUE(SendKeysTo(dialog, "alt+o"));
        std::string content;
        if (format.throughAPipe) {
            // The pipe exists: the one question about the file, answered Yes.
            const std::string question =
                WaitForWindowOf(viewer.Pid(), "telegrams.txt already exists", std::chrono::seconds(10));
            ASSERT_FALSE(question.empty());
            WindowShot(question, "export-question");
            ASSERT_TRUE(CloseWithKeys(viewer.Pid(), question, "alt+y"));
            // The export waits for the pipe's reader: no second export meanwhile.
            ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+e"));
            const std::string second = WaitForWindowOf(viewer.Pid(), "Export telegram", std::chrono::seconds(3));
            WindowShot(viewer.window, "export-running");
            EXPECT_TRUE(second.empty()) << "a second export dialog while one export runs";
            if (!second.empty())
                SendKeysTo(second, "Escape");
            const int pipe = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(pipe, 0);
            char buffer[4096];
            for (ssize_t n; (n = ::read(pipe, buffer, sizeof buffer)) > 0;)
                content.append(buffer, static_cast<std::size_t>(n));
            ::close(pipe);
        } else {
            ASSERT_TRUE(qvx::guitest::WaitUntil([&] {
                content = ReadFile(path);
                return Count(content, format.parts.back().first) == format.parts.back().second;
            })) << content;
        }
        for (const auto& [part, times] : format.parts)
            EXPECT_EQ(Count(content, part), times) << part << " in\n" << content;
    }
    WindowShot(viewer.window, "exported");

    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

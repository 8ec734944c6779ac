// The loaded project's line reaches everything that tells it: the status
// panel, the record information the views read, the header of the record
// (empty or recorded, and as saved) and the analyzer, right after start-up
// (for each model) and after a project or a record file was opened; the
// project's name reaches the record information.
#include "device/Analyzer.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ModalDialogAnswerer.h"
#include "server/core/MenuRules.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/core/SharedRecord.h"
#include "server/dialogs/FileDialog.h"
#include "server/gui/StatusPanel.h"
#include "server/tests/gui/ServerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>

using namespace qvx::server;
using qvx::guitest::CaptureScreen;
using qvx::guitest::ProcessEvents;
using qvx::guitest::SettleWindows;
using qvx::guitest::WaitUntil;
using qvx::server::testing::ServerWindow;

namespace fs = std::filesystem;

namespace {

// Runs the server's main window against a scripted analyzer and compares the serial line's rate
// and parity in each place that holds them. Menu commands drive the window, and its file dialogs
// are replaced by a factory that takes paths from a queue, so a test queues a path first and sends
// the command second. Small builders write the project and record files to open, and a reader gets
// the header text back from a saved record. Two tests share SettingsWindow with its queue and line
// check; the start-up test builds its window itself, because it passes in a step that writes the
// default project.
class AnswerOnce : public FileDialogFactory {
public:
    explicit AnswerOnce(std::deque<std::string>& answers) : answers_(answers) {}
    // Ignores its arguments, so the order of the queue alone decides which dialog gets which path.
    // Each path is used once. With nothing queued the result is an empty string, as front() on an
    // empty deque would be undefined.
    std::string AskPath(wxWindow*, FileKind, const std::string&, const std::string&) override
    {
        if (answers_.empty())
            return {};
        std::string answer = answers_.front();
        answers_.pop_front();
        return answer;
    }

private:
    // A reference, not a copy, so paths queued after the factory was handed to the window are
    // still seen. The queue has to exist whenever AskPath is called.
    std::deque<std::string>& answers_;
};

// A project holding only its line: UART at the rate, 8 data bits, the parity.
std::string LineProject(int bitrate, int parity)
{
    // LineProject(9600, 1) writes "Bitrate 9600", "Databits 8" and "Parity 1". The parity numbers
    // are those ExpectLine uses as an index into "NOE": 0 none, 1 odd, 2 even.
    return "ControlSettings\n{\n    Connection\n    {\n        Transmission 0\n        UART\n        {\n"
           "            Bitrate " +
        std::to_string(bitrate) + "\n            Databits 8\n            Parity " + std::to_string(parity) +
        "\n        }\n    }\n}\n";
}

void WriteText(const std::string& path, const std::string& text)
{
    // An ofstream makes no folders, and opening a file in a missing one would fail without a word
    // here. Hence the parent folders, such as "projects" or "Defaults", are made first.
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete before the caller sends the command that opens it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string HeaderText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Filled with NULs beforehand, so a file shorter than 3072 bytes still ends in a NUL, and a
    // file that can't be opened gives an empty text, which fails the searches for header lines.
    std::string block(3072, '\0');
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    // The text ends at the first NUL. If the block holds none, find gives npos and the whole block
    // is returned.
    return block.substr(0, block.find('\0'));
}

class SettingsWindow : public ServerWindow {
public:
    explicit SettingsWindow(const std::string& scenario) : ServerWindow(scenario)
    {
        // The base class has built the window by now and the member `answers` exists, so the
        // factory can be bound to it. Dialogs during the base constructor would not reach this
        // queue.
        Frame().SetFileDialogs(std::make_unique<AnswerOnce>(answers));
    }

    // The line as the panel, the record information, the empty record's
    // header and the analyzer have it.
    void ExpectLine(int bitrate, int parity, const std::string& where)
    {
        const qvx::common::LogInfo& info = Frame().Shared().Info();
        EXPECT_EQ(info.GetBitrate(), bitrate) << where;
        EXPECT_EQ(info.GetParity(), parity) << where;
        EXPECT_EQ(info.GetDataBits(), 8) << where;
        const std::string panel = Frame().Panel()->Model().ConnectionText();
        // For 9600 and parity 1 the text looked for is "9600 8O1": the rate, " 8", the letter at
        // index 1 of "NOE", and one stop bit. The parity must be 0, 1 or 2, because index 3 is the
        // literal's closing NUL.
        EXPECT_NE(panel.find(std::to_string(bitrate) + " 8" + "NOE"[parity] + "1"), std::string::npos)
            << where << ": " << panel;
        EXPECT_EQ(Frame().Control().Header().Bitrate(), bitrate) << where;
        EXPECT_EQ(Frame().Control().Header().Parity(), parity) << where;
        const auto commands = Commands();
        // Searched from the end, because commands of earlier settings stay in the log; what counts
        // is the rate the analyzer was given last.
        const auto last = std::find_if(commands.rbegin(), commands.rend(),
                                       [](const std::string& c) { return !c.empty() && c.back() == 'V'; });
        // Stops before rend() would be dereferenced. ASSERT leaves just this helper, so the
        // calling test goes on after the failure.
        ASSERT_NE(last, commands.rend()) << where;
        // The expected text comes from the analyzer object itself, so the test holds no second
        // copy of how a rate is coded.
        EXPECT_EQ(*last, Frame().GetAnalyzer().BitrateCommand(static_cast<std::uint32_t>(bitrate)))
            << where << ": the analyzer's last rate";
    }

    // Records some events, stops and saves them: the saved header's text.
    std::string RecordAndSave(const std::string& name)
    {
        Command(kCmdStart);
        // The record needs some events, or there would be nothing unsaved to wait for below.
        // EXPECT is used here because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(WaitUntil([&] { return Frame().Store().Array().Count() >= 5; }));
        Command(kCmdStop);
        // The stop is not finished when the command returns, so the state is awaited before the
        // save is requested.
        EXPECT_TRUE(WaitUntil([&] { return Frame().Control().RecordState() == kStopped; }));
        ProcessEvents();
        const std::string file = File(name);
        answers.push_back(file);
        Command(kCmdSaveRecord);
        // The flag going down tells that the save is done; reading the header earlier could find
        // no file or half of one.
        EXPECT_TRUE(WaitUntil([&] { return !Frame().HasUnsavedData(); }));
        return HeaderText(file);
    }

    std::deque<std::string> answers;
};

// A record file of only its header: 19200 8E1 of `model`, with header lines
// replaced ("bitrate:-1").
std::string HeaderOnlyRecord(const std::string& path, int model, const std::vector<std::string>& changed = {})
{
    const qvx::common::RecordHeader header(qvx::common::GetVersionText(true), model, 19200, 8, 2, 1023, 0);
    std::string text;
    header.Write(text);
    for (const std::string& line : changed) {
        // The key keeps its colon: "bitrate:-1" gives "bitrate:".
        const std::string key = line.substr(0, line.find(':') + 1);
        // The newline in front ties the match to the start of a line, and the + 1 steps over it.
        // The key must be in the header and not on its first line: for a key not found, npos + 1
        // wraps to 0 and the first line would be replaced instead.
        const std::size_t begin = text.find("\n" + key) + 1;
        // Replaces up to the line's newline, which stays, so the new line may be longer or shorter
        // than the old one.
        text.replace(begin, text.find('\n', begin) - begin, line);
    }
    // Padded with NULs to the 3072 bytes that HeaderText reads as the header block; no event
    // follows it.
    text.resize(3072, '\0');
    WriteText(path, text);
    return path;
}

std::string DefaultProjectOf(const std::string& model, const std::string& serial)
{
    // For "QVX-RS485" and "QVX00032" the file is Defaults/QVX-RS485-QVX00032.qvxprj in the user
    // data folder. Model and serial must match those in the scenario.
    return UserDataFolder() + "/Defaults/" + model + "-" + serial + ".qvxprj";
}

std::string Scenario(const std::string& model, const std::string& serial)
{
    // A character every 2 ms without end, so a recording started at any moment gets its events.
    // The simulated line stays at 9600 8N1 whatever settings a test expects.
    return "device \"" + model + "\" " + serial + " loaded\nline A 9600 8N1\nrepeat forever\n  send A 55\n"
           "  wait 2ms\nend\n";
}

} // namespace

TEST(MainWindowSettings, AtStartUpEachModelsDefaultProjectGivesTheLineToPanelInfoHeaderAndAnalyzer)
{
    struct Case {
        const char* model;
        const char* serial;
        int bitrate;
        int parity;
    };
    const Case cases[] = {
        {"QVX-RS232-PLUS", "QVX00031", 19200, 2},
        {"QVX-RS485", "QVX00032", 38400, 1},
        {"QVX-RS232", "QVX00033", 115200, 0}, // no default project: the settings' defaults
    };
    for (const Case& c : cases) {
        // 115200 doubles as the mark of the case without a project, so a new case with a project
        // must use another rate.
        const bool hasProject = c.bitrate != 115200;
        ServerWindow::Prepare prepare = [&](ServerWindow&) {
            if (hasProject)
                WriteText(DefaultProjectOf(c.model, c.serial), LineProject(c.bitrate, c.parity));
        };
        // The project is written by the `prepare` step given to the constructor, since the checks
        // below expect its line right after start-up, with no project opened by command.
        ServerWindow window(Scenario(c.model, c.serial), 0, "1280", false, 0, prepare);
        std::deque<std::string> answers;
        window->SetFileDialogs(std::make_unique<AnswerOnce>(answers));
        const std::string where = c.model;
        const qvx::common::LogInfo& info = window->Shared().Info();
        EXPECT_EQ(info.GetBitrate(), c.bitrate) << where;
        EXPECT_EQ(info.GetParity(), c.parity) << where;
        EXPECT_EQ(window->Control().Header().Bitrate(), c.bitrate) << where << ": the empty record's header";
        const std::string panel = window->Panel()->Model().ConnectionText();
        EXPECT_NE(panel.find(std::to_string(c.bitrate) + " 8" + "NOE"[c.parity] + "1"), std::string::npos)
            << where << ": " << panel;
        const auto commands = window.Commands();
        // Looks anywhere in the log, unlike ExpectLine, which insists on the last rate command.
        EXPECT_NE(std::find(commands.begin(), commands.end(), window->GetAnalyzer().BitrateCommand(static_cast<std::uint32_t>(c.bitrate))), commands.end()) << where;
        EXPECT_EQ(info.GetProjectName(), "") << where << ": the default project is no named project";
        if (c.bitrate == 19200) {
            SettleWindows();
            CaptureScreen("settings-startup-19200");
        }

        // A recording's saved header tells the same line.
        window.Command(kCmdStart);
        ASSERT_TRUE(WaitUntil([&] { return window->Store().Array().Count() >= 5; })) << where;
        window.Command(kCmdStop);
        ASSERT_TRUE(WaitUntil([&] { return window->Control().RecordState() == kStopped; })) << where;
        ProcessEvents();
        const std::string file = window.File(std::string(c.model) + ".qvxlog");
        answers.push_back(file);
        window.Command(kCmdSaveRecord);
        ASSERT_TRUE(WaitUntil([&] { return !window->HasUnsavedData(); })) << where;
        const std::string header = HeaderText(file);
        // The newline in the search text closes the number, so 19200 would not match a header that
        // says 192000.
        EXPECT_NE(header.find("bitrate:" + std::to_string(c.bitrate) + "\n"), std::string::npos) << header;
        EXPECT_NE(header.find("parity:" + std::to_string(c.parity) + "\n"), std::string::npos) << header;
    }
}

TEST(MainWindowSettings, AnOpenedProjectGivesItsLineAndNameToEverythingAndASaveAfterwardsKeepsThem)
{
    const std::string model = "QVX-RS232-PLUS", serial = "QVX00031";
    SettingsWindow window(Scenario(model, serial));
    // No default project: the defaults.
    window.ExpectLine(115200, 0, "start-up");

    const std::string project = window.File("projects/Pumps.qvxprj");
    WriteText(project, LineProject(9600, 1));
    window.answers.push_back(project);
    window.Command(kCmdOpenProject);
    ProcessEvents();
    window.ExpectLine(9600, 1, "after the project load");
    // The name is the project's full path without its extension.
    EXPECT_EQ(window->Shared().Info().GetProjectName(), window.File("projects/Pumps"));
    SettleWindows();
    CaptureScreen("settings-project-9600");

    const std::string header = window.RecordAndSave("pumps-record.qvxlog");
    EXPECT_NE(header.find("bitrate:9600\n"), std::string::npos) << header;
    EXPECT_NE(header.find("parity:1\n"), std::string::npos) << header;
    EXPECT_EQ(window->Shared().Info().GetProjectName(), window.File("projects/Pumps"))
        << "the title changed with the save; the project stays";

    // A new project forgets the name, and the views hear of it.
    const std::uint32_t counter = window->Shared().Info().SettingsCounter();
    window.Command(kCmdNewProject);
    ProcessEvents();
    EXPECT_EQ(window->Shared().Info().GetProjectName(), "");
    EXPECT_GT(window->Shared().Info().SettingsCounter(), counter);
}

TEST(MainWindowSettings, AnOpenedRecordGivesItsLineToTheAnalyzerOnlyWhenStoppedAndOnlyInRange)
{
    const std::string model = "QVX-RS232-PLUS", serial = "QVX00031";
    SettingsWindow window(Scenario(model, serial));
    window.ExpectLine(115200, 0, "start-up");
    // The record files below carry the model code of the running analyzer, so the model is no
    // difference between them and the window.
    const int code = window->GetAnalyzer().ModelCode();
    const std::string formatCommand = window->GetAnalyzer().DataFormatCommand(8, 2);
    const auto lastFormat = [&window] {
        const auto commands = window.Commands();
        const auto last = std::find_if(commands.rbegin(), commands.rend(),
                                       [](const std::string& c) { return !c.empty() && c.back() == 'o'; });
        // With no format command in the log this gives an empty string, which fails the comparison
        // instead of dereferencing rend().
        return last == commands.rend() ? std::string() : *last;
    };

    window.answers.push_back(HeaderOnlyRecord(window.File("records/line19200.qvxlog"), code));
    window.Command(kCmdOpenRecord);
    ProcessEvents();
    window.ExpectLine(19200, 2, "after the record opened");
    EXPECT_EQ(lastFormat(), formatCommand) << "the analyzer's data format";
    SettleWindows();
    CaptureScreen("settings-record-19200");
    // Besides checking the saved header, this leaves nothing unsaved, so opening the next record
    // needs no answer to the unsaved-data question.
    const std::string header = window.RecordAndSave("after-record.qvxlog");
    EXPECT_NE(header.find("bitrate:19200\n"), std::string::npos) << header;
    EXPECT_NE(header.find("parity:2\n"), std::string::npos) << header;

    // Values out of range stay out of the settings and away from the analyzer.
    window.answers.push_back(HeaderOnlyRecord(window.File("records/bad.qvxlog"), code, {"bitrate:-1", "datalen:99"}));
    window.Command(kCmdOpenRecord);
    ProcessEvents();
    window.ExpectLine(19200, 2, "after a record with a bad header");
    EXPECT_EQ(lastFormat(), formatCommand);
    // -1 as an unsigned 32-bit number is ffffffff in hexadecimal, which is how the bad rate would
    // show up if it had been passed on. The whole log is searched, not just the last rate command.
    for (const std::string& command : window.Commands())
        EXPECT_EQ(command.find("ffffffff"), std::string::npos) << command;

    // While a recording runs, a record opened meanwhile leaves the analyzer alone.
    window.Command(kCmdStart);
    ASSERT_TRUE(WaitUntil([&] { return window->Store().Array().Count() >= 5; }));
    // Marks the end of the log once the recording runs, so the loop below looks at what was sent
    // after it and not at the rate and format commands from before.
    const std::size_t before = window.Commands().size();
    // Answers message boxes; the path for the file dialog still comes from window.answers. Both
    // are needed, as the unsaved events bring up a question before the record is opened.
    qvx::guitest::ModalDialogAnswerer answers;
    answers.Answer(wxID_NO); // the unsaved-data question: do not save
    window.answers.push_back(HeaderOnlyRecord(window.File("records/line9600.qvxlog"), code, {"bitrate:9600"}));
    window.Command(kCmdOpenRecord);
    ProcessEvents();
    EXPECT_EQ(answers.Seen().size(), 1u);
    // Without this check the loop below would also pass if the record had not been opened at all.
    EXPECT_EQ(window->Settings().GetUart().bitrate, 9600) << "the record was opened";
    EXPECT_NE(window->Control().RecordState(), kStopped);
    const auto commands = window.Commands();
    for (std::size_t i = before; i < commands.size(); ++i) {
        EXPECT_NE(commands[i].back(), 'V') << commands[i];
        EXPECT_NE(commands[i].back(), 'o') << commands[i];
    }
}

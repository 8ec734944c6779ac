// The script files of the data view: the error line read from Lua's messages, the
// reload watch on the file's modification time and the import of a dropped file.
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/core/ScriptError.h"
#include "viewer/frame/core/ScriptFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qvx::app;
namespace fs = std::filesystem;

namespace {

void Write(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST(ScriptError, TheLineIsTheNumberRightAfterTheChunkName)
{
    struct Case {
        const char* text;
        bool hasLine;
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"script:12: attempt to call a nil value", true, "12", " attempt to call a nil value"},
        {"script:3: at 12:30:45", true, "3", " at 12:30:45"}, // a time in the message
        {"script:7:", true, "7", ""},
        {"script:: no digits", false, "", ""},
        {"script:12 no colon", false, "", ""},
        {"scripts:4: another chunk", false, "", ""},
        {"Empty script", false, "", ""},
        {"attempt to call a nil value (global 'onchange')", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const ScriptErrorParts parts = ParseScriptError(c.text, "script");
        EXPECT_EQ(parts.hasLine, c.hasLine) << c.text;
        EXPECT_EQ(parts.line, c.line) << c.text;
        EXPECT_EQ(parts.message, c.message) << c.text;
    }
    // A colon inside the chunk's name.
    const ScriptErrorParts named = ParseScriptError("C:/x.qvxtml:5: a:1: b", "C:/x.qvxtml");
    EXPECT_TRUE(named.hasLine);
    EXPECT_EQ(named.line, "5");
    EXPECT_EQ(named.chunk, "C:/x.qvxtml");
    EXPECT_EQ(named.message, " a:1: b");
}

TEST(ScriptFileWatch, AnyChangeOfTheTimeOrTheSizeCountsOnce)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.Path() + "/a.qvxtml";
    Write(path, "x = 1");
    const auto start = fs::last_write_time(path);
    ScriptFileWatch watch;
    EXPECT_FALSE(watch.TakeChange()); // nothing watched
    watch.Watch(path);
    EXPECT_FALSE(watch.TakeChange());
    struct Step {
        std::chrono::nanoseconds shift; // from the start time
        bool changed;
    };
    const Step steps[] = {
        {std::chrono::milliseconds(1), true}, // less than a second
        {std::chrono::milliseconds(1), false}, // seen once: a failed load is not retried
        {std::chrono::nanoseconds(1001000), true}, {-std::chrono::seconds(10), true}, // older counts too
        {std::chrono::nanoseconds(0), true},
    };
    for (const Step& step : steps) {
        fs::last_write_time(path, start + std::chrono::duration_cast<fs::file_time_type::duration>(step.shift));
        EXPECT_EQ(watch.TakeChange(), step.changed) << step.shift.count();
    }
    // A save within the same time stamp (a coarse clock, a copy that keeps the time):
    // the size tells.
    const auto kept = fs::last_write_time(path);
    Write(path, "x = 10");
    fs::last_write_time(path, kept);
    EXPECT_TRUE(watch.TakeChange()) << "the size changed";
    EXPECT_FALSE(watch.TakeChange());
    fs::remove(path);
    EXPECT_FALSE(watch.TakeChange()); // a file that is gone is not loaded
    Write(path, "x = 2");
    EXPECT_TRUE(watch.TakeChange());
    watch.Forget();
    EXPECT_FALSE(watch.TakeChange());
}

TEST(ScriptImport, CopiesIntoTheFolderAndAsksOnlyWhenTheTargetExists)
{
    qvx::testsupport::TempFolder temp;
    const std::string drops = temp.Path() + "/drops";
    const std::string folder = temp.Path() + "/Templates/DataView"; // not there yet
    fs::create_directories(drops);
    Write(drops + "/abc.qvxtml", "new");
    Write(drops + "/abc.QVXTML", "upper");
    Write(drops + "/abc.txt", "text");
    Write(drops + "/.qvxtml", "no name");
    int asked = 0;
    bool answer = false;
    const auto confirm = [&](const std::string& name) {
        ++asked;
        EXPECT_EQ(name, "abc.qvxtml");
        return answer;
    };

    // Not scripts: nothing happens.
    for (const char* name : {"abc.QVXTML", "abc.txt", ".qvxtml"})
        EXPECT_EQ(ImportScriptFile(drops + "/" + name, folder, confirm).result, ScriptImportResult::NotAScript) << name;
    EXPECT_FALSE(fs::exists(folder));

    // First drop: the folder is made, no question.
    ScriptImport import = ImportScriptFile(drops + "/abc.qvxtml", folder, confirm);
    EXPECT_EQ(import.result, ScriptImportResult::Imported) << import.error;
    EXPECT_EQ(import.name, "abc");
    EXPECT_EQ(Read(folder + "/abc.qvxtml"), "new");
    EXPECT_EQ(asked, 0);

    // Again with a changed file: asked; No keeps the old one, Yes overwrites.
    Write(folder + "/abc.qvxtml", "old");
    EXPECT_EQ(ImportScriptFile(drops + "/abc.qvxtml", folder, confirm).result, ScriptImportResult::Declined);
    EXPECT_EQ(Read(folder + "/abc.qvxtml"), "old");
    answer = true;
    EXPECT_EQ(ImportScriptFile(drops + "/abc.qvxtml", folder, confirm).result, ScriptImportResult::Imported);
    EXPECT_EQ(Read(folder + "/abc.qvxtml"), "new");
    EXPECT_EQ(asked, 2);

    // The script folder's own file: taken as it is, no question, no copy.
    import = ImportScriptFile(folder + "/abc.qvxtml", folder, confirm);
    EXPECT_EQ(import.result, ScriptImportResult::Imported);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Read(folder + "/abc.qvxtml"), "new");

    // Failures are reported, never taken for an existing file.
    import = ImportScriptFile(drops + "/gone.qvxtml", folder, confirm);
    EXPECT_EQ(import.result, ScriptImportResult::Failed);
    EXPECT_FALSE(import.error.empty());
    Write(temp.Path() + "/blocker", "a file where the folder should be");
    import = ImportScriptFile(drops + "/abc.qvxtml", temp.Path() + "/blocker/DataView", confirm);
    EXPECT_EQ(import.result, ScriptImportResult::Failed);
    EXPECT_FALSE(import.error.empty());
    EXPECT_EQ(asked, 2);
}

// The runner: what print shows, how a run fails, and that a script can reach
// no more than the editor's host set offers.
#include "editor/core/ScriptRunner.h"

#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>

using qvx::editor::ScriptRunner;
using qvx::testsupport::TempFolder;

namespace {

// Runs one script while it is constructed, so a test only reads ok, lines and the runner's error
// text afterwards. The callback holds this, so a copy's runner would still print into the first
// object's lines.
struct Running {
    // Declared before runner, because members are built in this order and destroyed in reverse:
    // the callback's target outlives the runner.
    std::vector<std::string> lines;
    ScriptRunner runner{[this](const std::string& line) { lines.push_back(line); }};
    bool ok = false;
    explicit Running(const std::string& script, const std::string& packagePath = {})
    {
        // Set before Run, so that require and package.path in the script already see it.
        runner.SetPackagePath(packagePath);
        ok = runner.Run(script, nullptr);
    }
};

} // namespace

TEST(ScriptRunner, PrintJoinsItsArgumentsByTabs)
{
    struct Case {
        const char* script;
        std::string line;
    };
    // Nil, tables and functions print as empty text but keep their place, so print(1, true, nil,
    // 'x') has two tabs in a row. A string argument ends at its first NUL, and "%s" is plain text
    // and not a format.
    const Case cases[] = {
        {"print(1, true, nil, 'x')", "1\ttrue\t\tx"},
        {"print('100%s done')", "100%s done"},
        {"print(false, {}, print, 2.5)", "false\t\t\t2.5"},
        {"print('a\\0b', 'c')", "a\tc"},
        {"print()", ""},
        {"print('two\\nlines')", "two\nlines"},
        {"print('\\xe9')", "\xe9"}, // bytes as the script made them; the window shows them
        {"local n = 7; print(n); print(n + 1)", "7"},
    };
    for (const Case& c : cases) {
        Running run(c.script);
        EXPECT_TRUE(run.ok) << c.script << ": " << run.runner.GetErrorText();
        ASSERT_FALSE(run.lines.empty()) << c.script;
        // Only the first line is compared, as the last script prints 7 and then 8.
        EXPECT_EQ(run.lines.front(), c.line) << c.script;
    }
}

TEST(ScriptRunner, AFailedRunSaysWhyAndKeepsWhatWasPrinted)
{
    struct Case {
        const char* script;
        const char* errorPart;
    };
    // An error names the script by its first line and then gives the line number, here 3. The
    // pcall inside the endless loop must not swallow the execution limit, and a script cannot
    // raise that limit through config. An empty errorPart is found in any text, so the string.dump
    // case checks only that the run fails and keeps its output.
    const Case cases[] = {
        {"print('before')\nlocal x = \nend", "[string \"print('before')...\"]:3:"},
        {"print('before')\n\nerror('boom')", "[string \"print('before')...\"]:3: boom"},
        {"print('before') error({})", "table"},
        {"print('before') while true do pcall(function() end) end", "overrun of allowed executions"},
        {"print('before') for i = 1, 1e9 do end", "overrun of allowed executions"},
        {"print('before') config.setmaxop(1000000)", "config"},
        {"print('before') require('nosuchmodule')", "nosuchmodule"},
        {"print('before') string.dump(print)", ""},
    };
    for (const Case& c : cases) {
        Running run(c.script);
        EXPECT_FALSE(run.ok) << c.script;
        EXPECT_NE(run.runner.GetErrorText().find(c.errorPart), std::string::npos)
            << c.script << ": " << run.runner.GetErrorText();
        // The first case, picked out by its text, is a syntax error and fails before its print is
        // reached. The others fail while running, so the line printed before the error must still
        // be there.
        if (std::string(c.script).find("local x = \nend") == std::string::npos)
            EXPECT_EQ(run.lines, std::vector<std::string>{"before"}) << c.script;
        else
            EXPECT_TRUE(run.lines.empty()) << "nothing of a script that does not load runs";
    }
}

TEST(ScriptRunner, RunsShareNoGlobalsAndReadNothing)
{
    std::vector<std::string> lines;
    ScriptRunner runner([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(runner.Run("kept = 42", nullptr)) << runner.GetErrorText();
    // The global from the first run is nil here, since each run starts with a new state. Both
    // io.read calls give nil as well, so three empty parts are joined by two tabs.
    ASSERT_TRUE(runner.Run("print(kept, io.read('l'), io.read(1))", nullptr)) << runner.GetErrorText();
    EXPECT_EQ(lines, std::vector<std::string>{"\t\t"});
    EXPECT_EQ(runner.GetErrorText(), "");
    EXPECT_TRUE(runner.Run("", nullptr));
}

TEST(ScriptRunner, ModulesComeFromThePackagePath)
{
    TempFolder folder;
    folder.Write("helper.qvxtml", "return { twice = function(x) return 2 * x end }");
    // The "?" in the path stands for the module's name, so require('helper') loads helper.qvxtml
    // from the folder.
    Running run("print(require('helper').twice(21))", folder.Path() + "/?.qvxtml");
    EXPECT_TRUE(run.ok) << run.runner.GetErrorText();
    EXPECT_EQ(run.lines, std::vector<std::string>{"42"});
    // The path must come back exactly as it was set, with no default entries of Lua's added.
    Running without("print(package.path)", folder.Path() + "/?.qvxtml");
    EXPECT_EQ(without.lines, std::vector<std::string>{folder.Path() + "/?.qvxtml"});
}

TEST(ScriptRunner, TheSharedInfoIsTheGlobalSharedinfoOfEveryRun)
{
    // The runner never reads through the pointer: any object stands for the window's.
    int window = 0;
    auto* info = reinterpret_cast<qvx::ipc::SharedType<qvx::common::LogInfo>*>(&window);
    char expected[64];
    // Lua's tostring shows a userdata by its address in %p form, so equal text proves that the
    // pointer reached the script unchanged.
    std::snprintf(expected, sizeof expected, "userdata: %p", static_cast<void*>(info));
    std::vector<std::string> lines;
    ScriptRunner runner([&](const std::string& line) { lines.push_back(line); });
    ASSERT_TRUE(runner.Run("print(tostring(__sharedinfo__))", info)) << runner.GetErrorText();
    // Overwrites the global in one run only, and prints nothing, so the four runs leave three
    // lines.
    ASSERT_TRUE(runner.Run("__sharedinfo__ = 1", info)) << runner.GetErrorText();
    ASSERT_TRUE(runner.Run("print(type(__sharedinfo__))", info)) << "a new state has it again";
    ASSERT_TRUE(runner.Run("print(type(__sharedinfo__))", nullptr)) << "nil without a record";
    EXPECT_EQ(lines, (std::vector<std::string>{expected, "userdata", "nil"}));
}

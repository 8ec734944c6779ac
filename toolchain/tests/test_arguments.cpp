/*
 * Drives a small command-line tool through the shared argument parser and checks both the values
 * it stores and the text it emits. Each fixture test turns a list of words into an argument
 * vector, runs the parse and then inspects the resulting object. A message output installed for
 * the length of the test collects what would otherwise be printed. The words, the pointers and the
 * parsed object belong to the fixture, so a second parse in the same test replaces those of the
 * first.
 */
#include "toolchain/Arguments.h"

#include <gtest/gtest.h>
#include <wx/msgout.h>

#include <string>
#include <vector>

using qvx::app::Arguments;

namespace {

// Collects what the parser writes, so that error lines and usage are seen.
class CapturedOutput : public wxMessageOutput {
public:
    std::string text;

protected:
    void Output(const wxString& str) override { text += str.utf8_string(); }
};

// A small tool: one switch, one text, one number, a mandatory parameter and
// -V marked as a help option, so that -V works without the parameter.
class ToolArgs : public Arguments {
public:
    using Arguments::Arguments;

    // When RunParser gives false the result is IsVersion(), so a version request counts as success
    // while help and parse errors do not. The fields are filled only after RunParser gave true.
    bool ParseCommandLine() override
    {
        static const wxCmdLineEntryDesc table[] = {
            {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
            {wxCMD_LINE_SWITCH, "q", "quick", "run quickly", wxCMD_LINE_VAL_NONE, 0},
            {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
            {wxCMD_LINE_OPTION, "n", "name", "a name", wxCMD_LINE_VAL_STRING, 0},
            {wxCMD_LINE_OPTION, "k", "count", "a count (1...9)", wxCMD_LINE_VAL_NUMBER, 0},
            {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
            {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, 0x08},
            {wxCMD_LINE_PARAM, nullptr, nullptr, "input", wxCMD_LINE_VAL_STRING, 0x01},
            wxCMD_LINE_DESC_END,
        };
        if (!RunParser(table, "tool [options] input")) {
            return IsVersion();
        }
        quick = Found("q");
        FoundText("n", name);
        // Starting from the current value lets the assignment below run even without -k: count
        // then stays 5, as DefaultsStayWhenNotGiven expects.
        long k = count;
        // The range is checked only for a number that was given. With "-k 10" the method leaves
        // here, before count is written, though quick and name may already be set.
        if (FoundNumber("k", k) && !WithinRange("k", k, 1, 9)) {
            return false;
        }
        count = k;
        return true;
    }

    bool ApplyConfigKey(const wxString&, const wxString&) override { return false; }

    bool quick = false;
    wxString name;
    long count = 5;
};

struct Parsed {
    bool ok;
    ToolArgs args;
    std::string messages;
};

class ArgumentsTest : public ::testing::Test {
protected:
    // Set returns the output it replaces, which is kept so that TearDown can put it back.
    void SetUp() override { previous = wxMessageOutput::Set(output = new CapturedOutput); }
    // Putting the earlier output back returns the CapturedOutput of SetUp, so the delete frees
    // that one and not the restored one.
    void TearDown() override { delete wxMessageOutput::Set(previous); }

    // The object is handed out through a pointer and stays owned by the fixture; the pointer is
    // valid until the next Parse or the end of the test.
    bool Parse(std::vector<std::string> words, ToolArgs*& out)
    {
        storage = std::move(words);
        // The pointers lead into the strings of storage, so they are rebuilt each time storage is
        // replaced.
        pointers.clear();
        for (auto& w : storage) {
            pointers.push_back(w.data());
        }
        // As with the argv of main, a null ends the vector but is not counted: {"tool", "in"}
        // gives a count of 2 and three pointers.
        pointers.push_back(nullptr);
        args = std::make_unique<ToolArgs>(static_cast<int>(storage.size()), pointers.data());
        // Set before the parse, so a test can look at the object even when the parse fails.
        out = args.get();
        return args->ParseCommandLine();
    }

    // Owned by the fixture while it is installed; TearDown frees it by way of the installed
    // output.
    CapturedOutput* output = nullptr;
    wxMessageOutput* previous = nullptr;
    std::vector<std::string> storage;
    std::vector<char*> pointers;
    std::unique_ptr<ToolArgs> args;
};

TEST_F(ArgumentsTest, ConstructorClearsFlagsAndKeepsTheVector)
{
    ToolArgs* a = nullptr;
    Parse({"tool", "in"}, a);
    // Built over the same vector but never parsed, so the checks see the state the constructor
    // leaves. The closing null is taken off the count: 3 - 1 = 2.
    ToolArgs fresh(static_cast<int>(pointers.size() - 1), pointers.data());
    EXPECT_FALSE(fresh.IsDebug());
    EXPECT_FALSE(fresh.IsVerbose());
    EXPECT_FALSE(fresh.IsVersion());
    EXPECT_EQ(fresh.ArgumentCount(), 2);
    EXPECT_EQ(fresh.ArgumentVector(), pointers.data());
}

TEST_F(ArgumentsTest, ValuesReachTheFields)
{
    ToolArgs* a = nullptr;
    // Mixes the short form, the long form with "=" and a value with a blank, which stays one word
    // because no shell splits it.
    ASSERT_TRUE(Parse({"tool", "-q", "--name=two words", "-k", "7", "-v", "in"}, a));
    EXPECT_TRUE(a->quick);
    EXPECT_EQ(a->name, "two words");
    EXPECT_EQ(a->count, 7);
    EXPECT_TRUE(a->IsVerbose());
    EXPECT_FALSE(a->IsVersion());
}

TEST_F(ArgumentsTest, DefaultsStayWhenNotGiven)
{
    ToolArgs* a = nullptr;
    ASSERT_TRUE(Parse({"tool", "in"}, a));
    EXPECT_FALSE(a->quick);
    EXPECT_EQ(a->name, "");
    EXPECT_EQ(a->count, 5);
}

TEST_F(ArgumentsTest, FailuresTable)
{
    struct Case {
        std::vector<std::string> words;
        bool printsError;
    };
    const Case cases[] = {
        {{"tool", "-h", "in"}, false}, // help is a failure, the caller prints usage
        {{"tool", "-k", "10", "in"}, true}, // out of range: the range check says so
        {{"tool", "-k", "abc", "in"}, true}, // not a number: the parser says so
        {{"tool", "--unknown", "in"}, true}, {{"tool"}, true}, // the mandatory parameter is missing
    };
    for (const auto& c : cases) {
        // One capture serves all rows, so text left from an earlier row would make a silent
        // failure look like a printed one.
        output->text.clear();
        ToolArgs* a = nullptr;
        EXPECT_FALSE(Parse(c.words, a)) << c.words.back();
        EXPECT_EQ(!output->text.empty(), c.printsError) << c.words.back() << ": " << output->text;
        // The parser never prints the usage text on its own.
        EXPECT_EQ(output->text.find("Usage"), std::string::npos) << output->text;
    }
}

// A number outside its option's range is named with the range, in one line worded
// like the parser's refusal of a value that is no number; the ends of the range pass.
TEST_F(ArgumentsTest, AValueOutsideItsRangeIsNamedWithTheRange)
{
    // -2147483649 is one below the smallest 32-bit number; its digits must come back unchanged in
    // the message, so the value may not be narrowed before the range check.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"tool", "-k", "0", "in"}, "'0' is outside 1...9, the range of option 'k'.\n"},
        {{"tool", "--count=10", "in"}, "'10' is outside 1...9, the range of option 'k'.\n"},
        {{"tool", "-k", "-2147483649", "in"}, "'-2147483649' is outside 1...9, the range of option 'k'.\n"},
        {{"tool", "-k", "1", "in"}, ""},
        {{"tool", "-k", "9", "in"}, ""},
    };
    for (const auto& [words, line] : cases) {
        output->text.clear();
        ToolArgs* a = nullptr;
        // An empty expected line also means that the parse must succeed: "-k 1" expects true and
        // no text, "-k 0" expects false and the message.
        EXPECT_EQ(Parse(words, a), *line == '\0') << words[2];
        EXPECT_EQ(output->text, line) << words[2];
    }
}

TEST_F(ArgumentsTest, VersionWorksWithoutTheMandatoryParameter)
{
    ToolArgs* a = nullptr;
    ASSERT_TRUE(Parse({"tool", "-V"}, a));
    EXPECT_TRUE(a->IsVersion());
}

// The options every tool shares are read by the base, the same way for all.
TEST_F(ArgumentsTest, SharedOptions)
{
    struct Case {
        std::vector<std::string> words;
        bool ok;
        bool version;
        bool verbose;
        const char* config;
    };
    const Case cases[] = {
        {{"tool", "-V", "-k", "3", "in"}, true, true, false, ""},
        {{"tool", "-h", "in"}, false, false, false, ""},
        {{"tool", "-v", "-c", "my file.config", "in"}, true, false, true, "my file.config"},
        {{"tool", "--config-file=x.config", "in"}, true, false, false, "x.config"},
    };
    for (const Case& c : cases) {
        ToolArgs* a = nullptr;
        EXPECT_EQ(Parse(c.words, a), c.ok) << c.words[1];
        EXPECT_EQ(a->IsVersion(), c.version) << c.words[1];
        // The version flag is checked for failed parses too, but verbose and config are compared
        // only after a success, so their columns in the "-h" row have no effect.
        if (c.ok) {
            EXPECT_EQ(a->IsVerbose(), c.verbose) << c.words[1];
            EXPECT_EQ(a->ConfigPath(), c.config) << c.words[1];
        }
    }
}

TEST_F(ArgumentsTest, UsageListsLogoAndOptionsInTableOrder)
{
    ToolArgs* a = nullptr;
    // The parse has to come first although its result is not used: the option table and the logo
    // line reach the base only through RunParser.
    Parse({"tool", "-h", "in"}, a);
    // Drops anything the parse wrote, so that the last check can compare the whole text with
    // UsageText().
    output->text.clear();
    a->Usage();
    const std::string& text = output->text;
    const auto logo = text.find("tool [options] input");
    const auto quick = text.find("--quick");
    const auto name = text.find("--name");
    const auto version = text.find("--version");
    ASSERT_NE(logo, std::string::npos) << text;
    ASSERT_NE(quick, std::string::npos);
    ASSERT_NE(name, std::string::npos);
    ASSERT_NE(version, std::string::npos);
    EXPECT_LT(logo, quick);
    EXPECT_LT(quick, name);
    EXPECT_LT(name, version);
    EXPECT_EQ(text, a->UsageText().utf8_string());
}

} // namespace

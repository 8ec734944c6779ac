// The script hosts' own pattern functions (find, match, gmatch, gsub) against the
// examples and rules of the Lua 5.3 reference manual, and their step count: ordinary
// patterns stay within the free allowance, backtracking is paid for from the budget.
// fuzz_lua_patterns compares them with the stock functions on random input.

#include "viewer/lua/LuaHost.h"
#include "viewer/lua/PatternMatcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace qvx::app;

namespace {

// s(...) joins its values with ","; all(iterator) lists what a gmatch loop sees.
const char* const Prelude = R"(
function s(...)
  local t = table.pack(...)
  local o = {}
  for i = 1, t.n do o[i] = tostring(t[i]) end
  return table.concat(o, ",")
end
function all(it)
  local o = {}
  for a, b in it do o[#o + 1] = b and (a .. "=" .. b) or a end
  return table.concat(o, " ")
end
)";

class Patterns : public ::testing::Test {
protected:
    void SetUp() override
    {
        LuaSetMaxOps(DefaultMaxOps);
        L_ = LuaNewState();
        ASSERT_EQ(LuaOpenEditorHost(L_), LUA_OK);
        ASSERT_EQ(LuaRunText(L_, Prelude), LUA_OK) << LuaErrorText(L_);
    }
    void TearDown() override { lua_close(L_); }

    // The value of the expression, or the error text.
    std::string Eval(const std::string& expression)
    {
        const int status = LuaRunText(L_, "return " + expression, 1, "=case");
        std::string text = LuaErrorText(L_);
        lua_settop(L_, 0);
        return status == LUA_OK ? text : "error: " + text;
    }

    lua_State* L_ = nullptr;
};

struct PatternCase {
    const char* expression;
    const char* expected;
};

TEST_F(Patterns, ExamplesAndRulesOfTheManual)
{
    const PatternCase cases[] = {
        // string.gsub's examples (a table stands in for os.getenv, which the hosts do not offer)
        {R"~(s(string.gsub("hello world", "(%w+)", "%1 %1")))~", "hello hello world world,2"},
        {R"~(s(string.gsub("hello world", "%w+", "%0 %0", 1)))~", "hello hello world,1"},
        {R"~(s(string.gsub("hello world from Lua", "(%w+)%s*(%w+)", "%2 %1")))~", "world hello Lua from,2"},
        {R"~(s(string.gsub("home = $HOME, user = $USER", "%$(%w+)", {HOME = "/home/roberto", USER = "roberto"})))~",
         "home = /home/roberto, user = roberto,2"},
        {R"~(s(string.gsub("4+5 = $return 4+5$", "%$(.-)%$", function (x) return load(x)() end)))~", "4+5 = 9,1"},
        {R"~(s(string.gsub("$name-$version.tar.gz", "%$(%w+)", {name = "lua", version = "5.3"})))~",
         "lua-5.3.tar.gz,2"},
        // string.gmatch's examples; a '^' does not anchor its iteration
        {R"~(all(string.gmatch("hello world from Lua", "%a+")))~", "hello world from Lua"},
        {R"~(all(string.gmatch("from=world, to=Lua", "(%w+)=(%w+)")))~", "from=world to=Lua"},
        {R"~(all(string.gmatch("^a^a", "^a")))~", "^a ^a"},
        // captures: numbered by their left parenthesis, () captures a position
        {R"~(s(string.find("flaaap", "()aa()")))~", "3,4,3,5"},
        {R"~(s(string.match("aaab  ", "(a*(.)%w(%s*))")))~", "aaab  ,a,  "},
        {R"~(s(string.match("key = value", "(%w+)%s*=%s*(%w+)")))~", "key,value"},
        {R"~(s(string.find("hello hello", "(l+)o %1")))~", "nil"},
        {R"~(s(string.find("hello hello", "(l+)o h.%1")))~", "3,10,ll"},
        // %b and %f
        {R"~(s(string.find("THE (quick) fox", "%b()")))~", "5,11"},
        {R"~(all(string.gmatch("THE (quick) fox", "%f[%a]%a+")))~", "THE quick fox"},
        // anchors, plain search, init
        {R"~(s(string.find("hello", "^h"), (string.find("hello", "^e"))))~", "1,nil"},
        {R"~(s(string.find("hello", "o$"), (string.find("hello", "l$"))))~", "5,nil"},
        {R"~(s(string.find("a+b", "+", 1, true)))~", "2,2"},
        {R"~(s((string.find("abc", "b", -1)), (string.find("abc", "b", -2)), (string.find("abc", "", 10))))~",
         "nil,2,nil"},
        // classes and sets
        {R"~(s(string.match("x_9 y", "[%w_]+"), string.match("x_9 y", "[_%w]+")))~", "x_9,x_9"},
        {R"~(s(string.match("1283", "[0-7]+"), string.match("07a-z9", "[0-7%l%-]+")))~", "12,07a-z"},
        {R"~(s(string.match("A1!", "%A"), string.match("ab1", "%D+"), string.match("a.b", "%.(%a)")))~", "1,ab,b"},
        {R"~(s(#string.match("x\0y", "%z"), string.match("ab]c", "[]]"), string.match("a^b", "[%^b]+")))~", "1,],^b"},
        // repetitions: * and - longest and shortest
        {R"~(s(string.match("<a><b>", "<(.-)>"), string.match("<a><b>", "<(.*)>")))~", "a,a><b"},
        {R"~(s(string.match("  trim  ", "^%s*(.-)%s*$")))~", "trim"},
        {R"~(s(string.gsub("abc", "", "-")))~", "-a-b-c-,4"},
        {R"~(s(string.gsub("hello world", "%w*", "x")))~", "x x,2"},
        {R"~(s(string.gsub("50%", "%%", "%%%%")))~", "50%%,1"},
        // errors, and a malformed part that no attempt reaches
        {R"~(string.find("a", "%"))~", "error: case:1: malformed pattern (ends with '%')"},
        {R"~(string.find("a", "[a"))~", "error: case:1: malformed pattern (missing ']')"},
        {R"~(s(string.find("abc", "x%")))~", "nil"},
        {R"~(string.gsub("abc", "b", "%2"))~", "error: case:1: invalid capture index %2"},
        {R"~(string.match("a", ("()"):rep(33)))~", "error: case:1: too many captures"},
        {R"~(string.find(("a"):rep(300), ("a?"):rep(300)))~", "error: case:1: pattern too complex"},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
    }
}

// Matcher steps of a gsub over the whole subject.
std::uint64_t StepsOfGsub(const std::string& subject, const std::string& pattern)
{
    PatternMatcher matcher(subject.data(), subject.size(), pattern.data(), pattern.size());
    const bool anchor = !pattern.empty() && pattern[0] == '^';
    std::size_t at = 0;
    std::ptrdiff_t last = -1;
    while (at <= subject.size()) {
        const std::ptrdiff_t end = matcher.MatchAt(at, anchor ? 1 : 0);
        if (end >= 0 && end != last) {
            at = static_cast<std::size_t>(end);
            last = end;
        } else if (at < subject.size()) {
            ++at;
        } else {
            break;
        }
        if (anchor) {
            break;
        }
    }
    return matcher.Steps();
}

TEST(PatternSteps, OrdinaryPatternsStayWithinTheFreeAllowance)
{
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text += "id=" + std::to_string(i * 7919) + " value: 3.1415, \"name\" (x) <tag>\t";
    }
    const char* patterns[] = {
        "%d+%.%d+",  "(%w+)=(%w+)", "\"([^\"]*)\"", "%b()",    "<(.-)>",    "^%s*(.-)%s*$",
        "%f[%a]%a+", "[%w_]+",      "%s+",          "nothing", "(%d+)%s*,", "value: (%S+)",
    };
    for (const char* pattern : patterns) {
        const std::uint64_t steps = StepsOfGsub(text, pattern);
        EXPECT_LT(steps, 8 * (text.size() + 1)) << pattern;
        std::printf("%-16s %6.2f steps per byte\n", pattern, static_cast<double>(steps) / text.size());
    }
}

TEST(PatternSteps, BacktrackingIsPaidForFromTheBudget)
{
    lua_State* L = LuaNewState();
    ASSERT_EQ(LuaOpenEditorHost(L), LUA_OK);
    LuaSetMaxOps(MaxSetMaxOps);
    // The same search is affordable under a large budget and not under the default one.
    const char* search = "return (string.find(('a'):rep(12), ('a*'):rep(6) .. 'b'))";
    EXPECT_EQ(LuaRunText(L, search, 1), LUA_OK) << LuaErrorText(L);
    lua_settop(L, 0);
    LuaSetMaxOps(DefaultMaxOps);
    ASSERT_NE(LuaRunText(L, search, 1), LUA_OK);
    EXPECT_NE(LuaErrorText(L).find(BudgetErrorText), std::string::npos) << LuaErrorText(L);
    lua_close(L);
}

} // namespace

// The out side: the box table, hexdata's elision, the telegram userdata and its dump,
// hex decoding, telegrams.at, tg.string, the box settings, reloads, templates that
// try to reach the host's pointers, and telegrams too long to build.

#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/lua/LuaBudget.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/core/TemplateEngine.h"
#include "views/protocol/core/TemplateRenderer.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

// Renders telegram 1 made of the bytes (one telegram of input A).
RenderOutcome RenderBytes(const std::vector<std::uint16_t>& values, const std::string& out)
{
    // Timestamps are in nanoseconds: the first byte lies at 1 ms and each further one 1 ms later,
    // which the time and datatime cases below rely on.
    std::vector<Byte> bytes;
    for (std::size_t i = 0; i < values.size(); ++i) {
        bytes.push_back({'A', 1000000 * (i + 1), values[i]});
    }
    VectorEventSource events(MakeEvents(bytes));
    SequenceList list;
    // Both ends of an entry are inclusive event indexes, so four values give {0, 3}. The callers
    // pass at least one value; none would make the last index -1.
    list.entries.push_back({0, static_cast<std::int32_t>(values.size()) - 1});
    // Telegram numbers start at 1, so number 1 is entries[0].
    return RenderTelegram(events, list, 1, out);
}

std::vector<std::uint16_t> Chars(const std::string& s)
{
    // One 16-bit value per character. The callers pass ASCII; where char is signed, a character
    // from 0x80 on would be widened with its sign, 0x80 to 0xFF80.
    return std::vector<std::uint16_t>(s.begin(), s.end());
}

TEST(TemplateRenderer, BoxFunctionsAppendBoxes)
{
    const auto r = RenderBytes(Chars("a"), R"(function out()
  box.text{caption = "Cmd", text = "03"}
  box.text{caption = "W", px = 40, em = 3, fg = 0x102030, bg = 0xC0FFC0}
  box.space{px = 10, em = 3}
  box.space{}
  box.space()
  box.text("not a table")
end)");
    ASSERT_TRUE(r.ok) << r.error;
    // Six calls leave four boxes: box.space() and box.text with a string have no table to read, so
    // they append nothing, yet out goes on without an error.
    ASSERT_EQ(r.boxes.size(), 4u);
    EXPECT_EQ(r.boxes[0].caption, "Cmd");
    EXPECT_EQ(r.boxes[0].text, "03");
    // -1 marks a colour the template did not give, which keeps it apart from black, 0.
    EXPECT_EQ(r.boxes[0].fg, -1);
    EXPECT_EQ(r.boxes[0].bg, -1);
    EXPECT_EQ(r.boxes[0].width, 0);
    // Widths in em are stored as negative numbers, widths in px as positive ones, and 0 means none
    // was given. In a text box em wins over px, so px = 40, em = 3 becomes -3.
    EXPECT_EQ(r.boxes[1].width, -3);
    EXPECT_EQ(r.boxes[1].fg, 0x102030);
    EXPECT_EQ(r.boxes[2].kind, TemplateBox::kSpace);
    // In a space box it is the other way round: px wins over em.
    EXPECT_EQ(r.boxes[2].width, 10);
    // An empty table still makes a space, one em wide.
    EXPECT_EQ(r.boxes[3].width, -1);
}

TEST(TemplateRenderer, HexDataListsAndElidesTheBytes)
{
    std::vector<std::uint16_t> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back(static_cast<std::uint16_t>(i));
    struct Case {
        std::vector<std::uint16_t> values;
        const char* call;
        const char* text;
    };
    // Positions start at 1 and each value is followed by a blank. Four values from position 2
    // would run past the end of four, so the box keeps its text instead. With max = 10, five
    // values from the front and four from the back remain, and the marker counts the other 20 - 9
    // = 11; the last four, 16 to 19, read 010 to 013 in hexadecimal.
    const Case cases[] = {
        {{0x10, 0x20, 0x1FF, 0x30}, "pos = 2, len = 3", "020 1ff 030 "},
        {{0x10, 0x20, 0x1FF, 0x30}, "pos = 2, len = 4, text = 'kept'", "kept"},
        {{0x10, 0x20}, "pos = 0, len = 1", ""},
        {{0x10, 0x20}, "len = 2, width = 2", "10 20 "},
        // The first max/2 values, the marker with the count, the last max/2 - 1.
        {twenty, "len = 20, max = 10", "000 001 002 003 004  ...[11]...010 011 012 013 "},
        {twenty, "len = 20, max = 0", " ...[20]..."},
    };
    for (const Case& c : cases) {
        const auto r = RenderBytes(c.values, std::string("function out() box.hexdata{") + c.call + "} end");
        ASSERT_TRUE(r.ok) << r.error;
        // A range that does not fit still appends its box, with the given text or an empty one.
        ASSERT_EQ(r.boxes.size(), 1u) << c.call;
        EXPECT_EQ(r.boxes[0].text, c.text) << c.call;
    }
}

TEST(TemplateRenderer, TelegramMethodsAndDump)
{
    struct Case {
        std::vector<std::uint16_t> values;
        const char* expression;
        const char* text;
    };
    std::vector<std::uint16_t> ten;
    for (int i = 1; i <= 10; ++i)
        ten.push_back(static_cast<std::uint16_t>(i));
    // Unlike hexdata, dump writes upper-case digits, puts the separator only between values, and
    // with max = 2 keeps one value at each end, leaving 8 of 10 out. Negative positions count from
    // the end, so first = -3 starts at the eighth of ten. data gives nil at 0 and past the end. In
    // "nil311" the parts are that nil, size 3, direction 1 for input A and number 1.
    const Case cases[] = {
        {{1, 2, 255}, "t:dump()", ""},
        {{1, 2, 255}, "t:dump{}", "001 002 0FF"},
        {{1, 2, 255}, "t:dump{base = 10, sep = ','}", "001,002,255"},
        {ten, "t:dump{max = 2}", "001  ...[8]... 00A"},
        {ten, "t:dump{first = -3, width = 2}", "08 09 0A"},
        {{7, 8, 9}, "tostring(t:data(0)) .. t:data(-1) .. t:data(3)", "nil99"},
        {{7, 8, 9}, "tostring(t:data(4)) .. t:size() .. t:dir() .. t:number()", "nil311"},
        {{0x41, 0x0D}, "t:string()", "A\r"},
        {{0x41, 0x0D}, "string.format('%.3f', t:time()) .. ' ' .. string.format('%.3f', t:datatime(2))", "0.001 0.002"},
    };
    for (const Case& c : cases) {
        const auto r = RenderBytes(c.values,
                                   std::string("function out() local t = telegrams.this()\n"
                                               "box.text{text = ") +
                                       c.expression + "} end");
        ASSERT_TRUE(r.ok) << c.expression << ": " << r.error;
        ASSERT_EQ(r.boxes.size(), 1u);
        EXPECT_EQ(r.boxes[0].text, c.text) << c.expression;
    }
}

TEST(TemplateRenderer, HexDecodesHexadecimalText)
{
    struct Case {
        const char* chars;
        const char* expression;
        const char* text;
    };
    // Two characters make one byte and the low byte comes first by default: 3412 is 0x1234 = 4660,
    // with order BE 0x3412 = 13330. 0000803F is thus 0x3F800000, the float 1.0. An odd length
    // drops its last half byte, so len = 5 of 0A1B2C gives two bytes. string and decode without a
    // table give an empty text.
    const Case cases[] = {
        {"3412", "hex.uint16()", "0"}, // the field reaches the last character
        {"3412\r", "hex.uint16()", "4660"},
        {"3412\r", "hex.uint16{order = 'BE'}", "13330"},
        {"FFFF\r", "hex.int16()", "-1"},
        {"FFFF\r", "hex.uint16()", "65535"},
        {"FF\r", "hex.int8()", "255"},
        {"0000803F\r", "hex.float()", "1.0"},
        {"0A1B2C\r", "hex.string{len = 5}", "0A 1B "},
        {"0A1B2C\r", "hex.string()", ""},
        {"414243\r", "hex.decode{len = 6}", "ABC"},
        {"414243\r", "hex.decode()", ""},
        {"4142\r", "hex.byte{pos = -1}", "0"},
    };
    for (const Case& c : cases) {
        // hex is cleared before out runs: the template keeps it from its load.
        const auto r = RenderBytes(Chars(c.chars),
                                   std::string("local hex = hex\nfunction out() box.text{text = "
                                               "tostring(") +
                                       c.expression + ")} end");
        ASSERT_TRUE(r.ok) << c.expression << ": " << r.error;
        // at throws if out made no box, so the test fails instead of reading past the vector.
        EXPECT_EQ(r.boxes.at(0).text, c.text) << c.chars << " " << c.expression;
    }
}

TEST(TemplateRenderer, TelegramsAtAndTheTgTables)
{
    VectorEventSource events(MakeEvents({{'A', 10, 'a'}, {'B', 20, 'b'}, {'A', 30, 'c'}, {'A', 40, 0x0D}}));
    SequenceList list;
    // Telegram 1 is "a", telegram 2 is "b" from the other input, telegram 3 is "c" with a carriage
    // return.
    list.entries = {{0, 0}, {1, 1}, {2, 3}};
    // The locals keep tg and tgprev from the load, because the globals are cleared before out
    // runs. A missing telegram is written as the text 'nil', since appending a real nil would
    // leave no trace in parts.
    const std::string out = R"(local tg, tgprev = tg, tgprev
function out()
  local parts = {}
  for _, n in ipairs{1, 3, 4, 0, -1, -2, -3, -4} do
    local t = telegrams.at(n)
    parts[#parts + 1] = t and (t:number() .. t:string()) or 'nil'
  end
  parts[#parts + 1] = tg.string{unprintable = '.'}
  parts[#parts + 1] = tg.string{pos = 2, len = 5}
  parts[#parts + 1] = tostring(tg.data(3)) .. tgprev.number() .. tostring(telegrams.prev():dir())
  box.text{text = table.concat(parts, ',')}
end)";
    const auto r = RenderTelegram(events, list, 3, out);
    ASSERT_TRUE(r.ok) << r.error;
    // With three telegrams, 4, 0 and -4 find nothing, while -1 to -3 count back from the last: 3,
    // 2, 1. The range pos = 2, len = 5 passes the end and gives the empty part. The final nil22 is
    // the missing third byte, then the previous telegram's number 2 and its direction 2.
    EXPECT_EQ(BoxTexts(r.boxes), "1a,3c\r,nil,nil,3c\r,2b,1a,nil,c.,,nil22");
    // Before the first telegram there is no previous one.
    const auto first =
        RenderTelegram(events, list, 1, "function out() box.text{text = tostring(telegrams.prev())} end");
    EXPECT_EQ(BoxTexts(first.boxes), "nil");
}

TEST(TemplateRenderer, BoxSettingsKeepTheirValuesUntilChanged)
{
    // The settings live outside the renderer, which writes into them during out. They must outlive
    // it, and they carry their values across the reloads below.
    BoxSettings settings;
    TemplateRenderer renderer("function out() box.colours{} box.setup{alpha = 30, lines = 3, colours = {Cmd = 0x123456,"
                              " ['*'] = 7}} end",
                              "", settings);
    VectorEventSource events(MakeEvents({{'A', 1, 'a'}}));
    SequenceList list;
    list.entries = {{0, 0}};
    const Telegram t(events, 0, 0, 1, 0);
    ASSERT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, "")) << renderer.GetError();
    EXPECT_EQ(settings.defaultFg, 0);
    EXPECT_EQ(settings.defaultBg, 0xFFFFFF);
    EXPECT_EQ(settings.alpha, 30);
    EXPECT_EQ(settings.lineCount, 3);
    EXPECT_EQ(settings.LookupColour("Cmd"), 0x123456);
    // The '*' entry answers for captions without a colour of their own.
    EXPECT_EQ(settings.LookupColour("Other"), 7);
    // alpha outside 0..100 keeps its value; an empty setup resets alpha and lines and
    // keeps the colour table.
    ASSERT_EQ(renderer.Load("function out() box.setup{alpha = 101, lines = 5} end"), TemplateRenderer::kLoaded);
    ASSERT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, ""));
    EXPECT_EQ(settings.alpha, 30);
    // The lines = 5 in the same call has no effect either: the count stays 3.
    EXPECT_EQ(settings.lineCount, 3);
    ASSERT_EQ(renderer.Load("function out() box.setup{} end"), TemplateRenderer::kLoaded);
    ASSERT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, ""));
    EXPECT_EQ(settings.alpha, 0);
    EXPECT_EQ(settings.lineCount, 2);
    EXPECT_EQ(settings.LookupColour("Cmd"), 0x123456);
}

TEST(TemplateRenderer, LoadAndCallFailures)
{
    VectorEventSource events(MakeEvents({{'A', 1, 'a'}}));
    SequenceList list;
    list.entries = {{0, 0}};
    const Telegram t(events, 0, 0, 1, 0);

    TemplateRenderer fresh;
    // A renderer without any template reports kLoaded, so the status alone does not tell that out
    // exists; the call then fails on the nil function.
    EXPECT_EQ(fresh.GetStatus(), TemplateRenderer::kLoaded);
    EXPECT_FALSE(fresh.CallOut(t, Telegram(), list, events, false, ""));
    EXPECT_NE(fresh.GetError().find("nil"), std::string::npos) << fresh.GetError();

    TemplateRenderer renderer;
    // An empty text has a status of its own, apart from the kFailed of a syntax error, but out
    // cannot be called after it either.
    EXPECT_EQ(renderer.Load(""), TemplateRenderer::kEmpty);
    EXPECT_FALSE(renderer.CallOut(t, Telegram(), list, events, false, ""));
    EXPECT_EQ(renderer.Load("function out("), TemplateRenderer::kFailed);
    EXPECT_FALSE(renderer.GetError().empty());
    // A reload without a function the previous template had leaves it callable.
    ASSERT_EQ(renderer.Load("function helper() return 'old' end function out() box.text{text = helper()} end"),
              TemplateRenderer::kLoaded);
    ASSERT_EQ(renderer.Load("function out() box.text{text = helper() .. tostring(tg)} end"), TemplateRenderer::kLoaded);
    ASSERT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, "")) << renderer.GetError();
    // "old" comes from the helper of the previous load, as the Lua state lives on across loads;
    // "nil" shows that the global tg is cleared before out.
    EXPECT_EQ(BoxTexts(renderer.GetBoxes()), "oldnil");
    // An error keeps the boxes made before it; the budget ends an endless out.
    ASSERT_EQ(renderer.Load("function out() box.text{text = 'x'} while true do end end"), TemplateRenderer::kLoaded);
    EXPECT_FALSE(renderer.CallOut(t, Telegram(), list, events, false, ""));
    EXPECT_EQ(BoxTexts(renderer.GetBoxes()), "x");
    // The message has to name the overrun, which tells a spent budget from an error of the
    // template itself.
    EXPECT_NE(renderer.GetError().find("overrun"), std::string::npos) << renderer.GetError();
}

TEST(TemplateRenderer, ScriptsCannotReachTheHostPointers)
{
    // Globals of the old names are plain values: the tables read the registry, and a
    // telegram kept past its out call reads nothing.
    const char* const text = R"(
__ct__ = 1; __pt__ = {}; __blocks__ = 'x'; __datasequences__ = 5; __sharedlog__ = print
local kept
function out()
  local t = telegrams.this()
  kept = kept or t
  box.text{text = t:string() .. tostring(kept:size())}
  local mt = getmetatable(t)
  mt.__gc(t); mt.__gc(t); mt.__gc('not a telegram')
  box.text{text = tostring(t:size())}
end)";
    VectorEventSource events(MakeEvents({{'A', 1, 'a'}, {'A', 2, 'b'}}));
    SequenceList list;
    list.entries = {{0, 0}, {1, 1}};
    TemplateRenderer renderer;
    ASSERT_EQ(renderer.Load(text), TemplateRenderer::kLoaded) << renderer.GetError();
    // Both calls go to the same renderer, so the second one finds in kept the telegram userdata of
    // the first.
    for (int n = 1; n <= 2; ++n) {
        const Telegram t(events, list.entries[n - 1].first, list.entries[n - 1].last, n, 0);
        ASSERT_TRUE(renderer.CallOut(t, Telegram(), list, events, false, "")) << renderer.GetError();
        // In call 1 kept is t itself, so its size 1 follows "a"; after the explicit __gc calls t
        // has no size any more. In call 2 the fresh t reads "b" while kept gives nil. Calling __gc
        // twice or on a string must raise no error, otherwise CallOut would return false.
        EXPECT_EQ(BoxTexts(renderer.GetBoxes()), n == 1 ? "a1|nil" : "bnil|nil");
    }
    // Outside out, the tables have nothing to read.
    TemplateRenderer other;
    ASSERT_EQ(other.Load("x = tostring(telegrams.at(1)) .. tostring(hex.byte()) .. tostring(tg.size())\n"
                         "function out() box.text{text = x} end"),
              TemplateRenderer::kLoaded)
        << other.GetError();
    const Telegram t(events, 0, 0, 1, 0);
    ASSERT_TRUE(other.CallOut(t, Telegram(), list, events, false, ""));
    // The text was built while the template loaded, when no telegram was set: each of the three
    // lookups gave nil rather than an error.
    EXPECT_EQ(BoxTexts(other.GetBoxes()), "nilnilnil");
}

} // namespace

namespace {

TEST(TemplateRenderer, AnOutCallsOutputIsBounded)
{
    // Output over a limit is cut or dropped without failing out, so r.ok stays true in each case.
    // The last case would list 20000 values of at least four characters each, 80000 or more, and
    // ends at the same text limit.
    const struct {
        const char* what;
        const char* out;
        std::size_t boxes;
        std::size_t longestText;
    } cases[] = {
        {"a 1 MiB text", "function out() box.text{caption = 'c', text = ('x'):rep(1 << 20)} end", 1, kMaxBoxTextBytes},
        {"a 1 MiB caption", "function out() box.text{caption = ('c'):rep(1 << 20), text = 't'} end", 1,
         kMaxBoxTextBytes},
        {"5000 boxes", "function out() for i = 1, 5000 do box.space{} end end", kMaxBoxes, 0},
        {"hexdata of every byte", "function out() box.hexdata{pos = 1, len = telegrams.this():size()} end", 1,
         kMaxBoxTextBytes},
    };
    // A budget that lets out make more boxes than it may keep.
    qvx::app::LuaSetMaxOps(qvx::app::MaxSetMaxOps);
    for (const auto& c : cases) {
        const auto r = RenderBytes(std::vector<std::uint16_t>(20000, 0x41), c.out);
        ASSERT_TRUE(r.ok) << c.what << ": " << r.error;
        EXPECT_EQ(r.boxes.size(), c.boxes) << c.what;
        std::size_t longest = 0;
        // Text and caption share one limit, so the longest of both serves either case.
        for (const TemplateBox& box : r.boxes)
            longest = std::max({longest, box.text.size(), box.caption.size()});
        // Equality shows that a cut uses the limit in full; the texts are ASCII, so no cut has to
        // step back to the start of a letter.
        EXPECT_EQ(longest, c.longestText) << c.what;
    }
    // The budget is set by a free function and not per renderer, so without this line later tests
    // would run with the raised one.
    qvx::app::LuaSetMaxOps(qvx::app::DefaultMaxOps);
}

TEST(TemplateRenderer, ACutNeverSplitsAUtf8Sequence)
{
    // max counts bytes. Cutting ab\xC3\xA4 at 3 would leave \xC3 alone, so the cut moves back to
    // 2; the euro sign after "a" needs bytes 2 to 4, so at 3 it goes entirely and at 4 it stays.
    const struct {
        std::string text;
        std::size_t max;
        std::string cut;
    } cases[] = {
        {"abc", 5, "abc"},
        {"abcdef", 3, "abc"},
        {"ab\xC3\xA4", 3, "ab"}, // a two-byte letter across the cut
        {"a\xE2\x82\xAC", 3, "a"}, // the euro sign, three bytes
        {"a\xE2\x82\xAC", 4, "a\xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        // CutText changes its argument in place, and the case is const.
        std::string text = c.text;
        CutText(text, c.max);
        EXPECT_EQ(text, c.cut) << c.text << " to " << c.max;
    }
}

} // namespace

namespace {

// What each reader of a telegram makes of entry 0 of the list: out (its size and length
// in ms), the text export of the same box, split_complete through sequences.get (the
// size of its bytes) and out of the next telegram through telegrams.at (the size).
struct LongReaders {
    std::string out;
    std::string exported;
    std::string splitComplete;
    std::string at;
};

// Each way of reading leaves either its result or its error message in its field, so one
// comparison per field covers accepted and refused telegrams alike.
LongReaders ReadLongTelegram(EventSource& events, const SequenceList& list)
{
    const char* const kOut = "function out()\n"
                             "  local t = telegrams.this()\n"
                             "  box.text{caption = 'n', text = t:size() .. ' ' .. string.format('%.3f', t:duration() * 1e3)}\n"
                             "end\n";
    LongReaders readers;
    // The character time equals the 500 ns between the events of the record, so the duration
    // includes the last byte: 19999 gaps plus one character make 20000 * 500 ns = 10.000 ms.
    const RenderOutcome rendered = RenderTelegram(events, list, 1, kOut, 500e-9);
    readers.out = rendered.ok ? BoxTexts(rendered.boxes) : rendered.error;

    // Has to live until the exported file has been read back below.
    qvx::testsupport::TempFolder folder;
    ExportJob job;
    job.sequences = list;
    job.templateText = kOut;
    job.characterTime = 500e-9;
    // Must equal the caption of the box in kOut, which links the box to the exported field.
    job.fields = {"n"};
    job.format = ExportFormat::kText;
    job.path = folder.Path() + "/out.txt";
    ExportReport report;
    report.error = [&](const std::string& e) { readers.exported = e; };
    std::atomic<bool> stop{false};
    RunTelegramExport(job, events, report, stop);
    // After an error the message already stands here and must not be replaced by what the file
    // holds.
    if (readers.exported.empty())
        readers.exported = qvx::common::ReadWholeFile(job.path, 1 << 16).bytes;

    TemplateEngine engine;
    // The Lua function passes its result out as an error: level 0 adds no position, so a readable
    // telegram gives the bare "20000". A refusal is raised earlier, inside sequences.get, and
    // carries the prefix "template:2: " for the second line of this text.
    EXPECT_TRUE(engine.Load("function split() return 1 end\n"
                            "function split_complete(n) local d, s = sequences.get(0) error(tostring(#s), 0) end\n"));
    std::int64_t first = -1;
    std::int64_t last = -1;
    // The return value and the two positions are ignored, because split_complete ends in an error
    // either way and GetError holds what is compared.
    engine.CallSplitComplete(0, list, events, first, last);
    readers.splitComplete = engine.GetError();

    // From telegram 2, one byte of its own.
    SequenceList two = list;
    // Telegram 2 is just the last event of telegram 1. Being short, it can be rendered, so a
    // refusal must come from telegrams.at(1) in its template.
    two.entries.push_back({list.entries[0].last, list.entries[0].last});
    const RenderOutcome at = RenderTelegram(
        events, two, 2, "function out() box.text{caption = 'at', text = tostring(telegrams.at(1):size())} end\n");
    readers.at = at.ok ? BoxTexts(at.boxes) : at.error;
    return readers;
}

} // namespace

TEST(Telegram, ALongTelegramIsWholeOrRefusedNeverShortened)
{
    struct Case {
        const char* name;
        std::size_t bytes;
        LongReaders wanted;
    };
    const std::string refused = "telegram 1 is too long: it spans 1048577 events of the record, a telegram at most 1048576";
    // 1 << 20 is the longest telegram accepted: 1048576 * 500 ns = 524.288 ms. One event more is
    // refused in all four ways with the same core message. out has no template position in front,
    // while the two Lua lookups name the line of the call.
    const Case cases[] = {
        {"20000 bytes, whole", 20000, {"20000 10.000", "n(20000 10.000) \n", "20000", "20000"}},
        {"the longest", 1 << 20, {"1048576 524.288", "n(1048576 524.288) \n", "1048576", "1048576"}},
        {"one byte more, refused",
         (1 << 20) + 1,
         {refused, "Invalid telegram 1\n" + refused, "template:2: " + refused, "template:1: " + refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<LogEvent> record(c.bytes);
        for (std::size_t i = 0; i < c.bytes; ++i) {
            record[i].SetType(qvx::common::EventDataA);
            record[i].SetData(static_cast<std::uint16_t>('a' + i % 26));
            // Starts at 1 ms and steps by 500 ns, the spacing that the character time in
            // ReadLongTelegram matches.
            record[i].SetTimestamp(1000000 + 500 * i);
            record[i].SetNumber(static_cast<std::uint32_t>(i));
        }
        VectorEventSource events(std::move(record));
        SequenceList list;
        // The last index is inclusive, so the span is exactly c.bytes events, the number the limit
        // is checked against.
        list.entries.push_back({0, static_cast<std::int32_t>(c.bytes) - 1});
        const LongReaders got = ReadLongTelegram(events, list);
        EXPECT_EQ(got.out, c.wanted.out);
        EXPECT_EQ(got.exported, c.wanted.exported);
        EXPECT_EQ(got.splitComplete, c.wanted.splitComplete);
        EXPECT_EQ(got.at, c.wanted.at);
    }
}

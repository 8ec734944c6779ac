// The protocol view's logic without windows: finding a telegram by event, the
// selection as the commands use it, the goto entries, feeding within a time budget
// and the cells of a row.
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/tests/ProtocolFixtures.h"
#include "views/protocol/view/FeedBudget.h"
#include "views/protocol/view/GotoTarget.h"
#include "views/protocol/view/RowCells.h"
#include "views/protocol/view/TelegramIndex.h"
#include "views/protocol/view/TelegramSelection.h"
#include "views/protocol/view/TelegramStatus.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

// A on 0..5, B on 2..3 and 6..7 (inside and after A's range), A again on 8..9.
VectorEventSource InterleavedRecord()
{
    return VectorEventSource(MakeEvents({{'A', 1000, 1},
                                         {'A', 2000, 2},
                                         {'B', 2500, 3},
                                         {'B', 2600, 4},
                                         {'A', 3000, 5},
                                         {'A', 4000, 6},
                                         {'B', 5000, 7},
                                         {'B', 6000, 8},
                                         {'A', 7000, 9},
                                         {'A', 8000, 10}}));
}

// The list as the engines leave it: A's telegram opened first holds B's events
// inside its range.
SequenceList InterleavedList()
{
    SequenceList list;
    list.entries = {{0, 5}, {2, 7}, {8, 9}};
    list.open[0] = 2;
    return list;
}

} // namespace

TEST(TelegramIndex, FindsTheTelegramOfTheEventsOwnInputOnly)
{
    VectorEventSource events = InterleavedRecord();
    SequenceList list = InterleavedList();
    TelegramIndex index;
    index.Sync(list, events);
    struct Case {
        int input;
        std::int64_t number;
        std::optional<std::size_t> row;
    };
    const Case cases[] = {
        {0, 0, 0},
        {0, 5, 0},
        {1, 2, 1},
        {1, 3, 1}, // B inside A's range: B's own telegram
        {1, 6, 1},
        {0, 8, 2},
        {0, 9, 2},
        {0, 10, std::nullopt}, // past every telegram
        {1, 0, std::nullopt},
        {1, 8, std::nullopt}, // before and after B's telegram
        {2, 3, std::nullopt}, // a line state never selects one
    };
    for (const Case& c : cases)
        EXPECT_EQ(index.Find(list, c.input, c.number), c.row) << c.input << " " << c.number;
}

TEST(TelegramIndex, FollowsTheListAsItGrowsShrinksAndFillsIn)
{
    VectorEventSource events = InterleavedRecord();
    SequenceList list = InterleavedList();
    TelegramIndex index;
    index.Sync(list, events);
    EXPECT_EQ(index.Size(), 3u);

    // split_complete removed the first entry: the positions move down by one.
    list.entries.erase(list.entries.begin());
    ++list.removals;
    index.Sync(list, events);
    EXPECT_EQ(index.Find(list, 1, 3), std::optional<std::size_t>(0));
    EXPECT_EQ(index.Find(list, 0, 8), std::optional<std::size_t>(1));
    EXPECT_EQ(index.Find(list, 0, 1), std::nullopt);

    // An entry whose range is not known yet is indexed once it is.
    list.entries.push_back({-1, -1});
    index.Sync(list, events);
    EXPECT_EQ(index.Size(), 2u);
    list.entries.back() = {4, 5}; // A's, and before A's telegram at 8
    index.Sync(list, events);
    EXPECT_EQ(index.Size(), 3u);
    EXPECT_EQ(index.Find(list, 0, 4), std::optional<std::size_t>(2));
    EXPECT_EQ(index.Find(list, 0, 9), std::optional<std::size_t>(1));
    EXPECT_EQ(index.Find(list, 1, 7), std::optional<std::size_t>(0));

    list.Clear();
    index.Sync(list, events);
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Find(list, 0, 0), std::nullopt);
}

TEST(TelegramIndex, FollowsRemovalsWithoutStartingOver)
{
    // Runs of five A bytes and three B bytes; the template drops telegrams (REMOVED) and
    // removes finished ones (split_complete, one or two at a time) as the list grows.
    std::vector<Byte> bytes;
    for (int i = 0; i < 800; ++i)
        bytes.push_back({i % 8 < 5 ? 'A' : 'B', 1000u * static_cast<std::uint64_t>(i), static_cast<std::uint16_t>(i)});
    VectorEventSource events(MakeEvents(bytes));
    TelegramSplitter splitter(events);
    ASSERT_TRUE(splitter.Load(R"(
        local n, calls = 0, 0
        function split()
          n = n + 1
          if n % 11 == 0 then return REMOVED end
          if n % 4 == 1 then return STARTED end
          return MODIFIED
        end
        function split_complete(k)
          calls = calls + 1
          if calls % 3 == 0 then return {k, k} end
          if calls % 7 == 0 and k > 0 then return {k - 1, k} end
        end)"))
        << splitter.EngineError();
    splitter.SetViewMask(2);
    splitter.ResetSplitting();
    TelegramIndex index;
    const std::uint32_t slices[] = {1, 3, 7, 2, 40, 5};
    std::size_t step = 0;
    for (bool more = true; more; ++step) {
        const TelegramSplitter::FeedResult fed = splitter.Feed(slices[step % std::size(slices)]);
        ASSERT_FALSE(fed.failed);
        more = fed.more;
        const SequenceList& list = splitter.Sequences();
        index.Sync(list, events);
        TelegramIndex fresh;
        fresh.Sync(list, events);
        ASSERT_EQ(index.Size(), fresh.Size()) << "step " << step;
        for (std::uint32_t n = 0; n < splitter.FeedPosition(); ++n) {
            const int input = events.Events()[n].Type();
            ASSERT_EQ(index.Find(list, input, n), fresh.Find(list, input, n)) << "step " << step << " event " << n;
        }
    }
    EXPECT_GT(splitter.Sequences().removals, 100u);
    EXPECT_EQ(index.Rebuilds(), 0u);

    // A clear is no logged removal: the index starts over, once.
    SequenceList list = splitter.Sequences();
    list.Clear();
    index.Sync(list, events);
    EXPECT_EQ(index.Size(), 0u);
    EXPECT_EQ(index.Rebuilds(), 1u);
}

TEST(TelegramIndex, AgreesWithTheSplitterOverAMixedRecord)
{
    std::vector<Byte> bytes;
    for (int i = 0; i < 600; ++i)
        bytes.push_back({i % 3 == 2 ? 'B' : 'A', 1000u * static_cast<std::uint64_t>(i), static_cast<std::uint16_t>(i)});
    VectorEventSource events(MakeEvents(bytes));
    // A new telegram at every fifth byte of its input (each input has an engine of its own).
    const SplitOutcome split = SplitAll(events, R"(
        local n = 0
        function split()
          n = n + 1
          if n % 5 == 1 then return STARTED end
          return MODIFIED
        end)");
    ASSERT_TRUE(split.loaded) << split.loadError;
    ASSERT_GT(split.list.entries.size(), 100u);
    TelegramIndex index;
    index.Sync(split.list, events);
    for (std::uint32_t n = 0; n < events.Count(); ++n) {
        const int input = events.Events()[n].Type();
        std::optional<std::size_t> expected;
        for (std::size_t i = 0; i < split.list.entries.size() && !expected; ++i) {
            const Sequence& s = split.list.entries[i];
            LogEvent first;
            events.Read(static_cast<std::uint32_t>(s.first), first);
            if (first.Type() == input && s.first <= static_cast<std::int64_t>(n) &&
                n <= static_cast<std::uint32_t>(s.last))
                expected = i;
        }
        ASSERT_EQ(index.Find(split.list, input, n), expected) << n;
    }
}

TEST(TelegramSelection, IsClampedToTheListWhereverTheRowsLie)
{
    struct Case {
        int anchor;
        int end;
        std::size_t count;
        std::optional<std::pair<std::size_t, std::size_t>> rows;
    };
    const Case cases[] = {
        {0, 0, 0, std::nullopt}, // the start on an empty list
        {3, 7, 0, std::nullopt},
        {2, 5, 10, std::make_pair(2u, 5u)},
        {-1, -1, 5, std::nullopt}, // nothing selected
        {2, 2, 5, std::make_pair(2u, 2u)},
        {4, 1, 5, std::make_pair(1u, 4u)}, // either order
        {9, 9, 3, std::make_pair(2u, 2u)}, // a click below the last row
        {15, 20, 10, std::make_pair(9u, 9u)},
        {1, 40, 3, std::make_pair(1u, 2u)}, // a list that shrank in a re-split
        {-1, 3, 5, std::make_pair(3u, 3u)},
    };
    for (const Case& c : cases) {
        const std::optional<SelectedRows> rows = ClampSelection(c.anchor, c.end, c.count);
        ASSERT_EQ(rows.has_value(), c.rows.has_value()) << c.anchor << " " << c.end << " " << c.count;
        if (rows) {
            EXPECT_EQ(rows->first, c.rows->first);
            EXPECT_EQ(rows->last, c.rows->second);
        }
    }
}

TEST(TelegramStatus, ShowsTheListAsItIsAfterEveryResplit)
{
    // The user's move, then re-splits of the list under it: what the field shows after each.
    struct Step {
        bool userMove;
        int current;
        int anchor;
        int end;
        std::size_t count;
        std::optional<std::string> shown; // nothing: the field is left as it is
    };
    const Step steps[] = {
        {false, 0, 0, 0, 40, std::nullopt}, // a fresh view: nothing until the user moves
        {true, 31, 25, 31, 32, "Telegram: 32, selected 26...32"},
        {false, 31, 25, 31, 40, std::nullopt}, // the list grew: the same rows
        {false, 31, 25, 31, 0, ""}, // a template that fails: no telegram, no selection
        {false, 31, 25, 31, 0, std::nullopt},
        {false, 31, 25, 31, 28, "Telegram: 28, selected 26...28"}, // a shorter list again
        {false, 31, 25, 31, 10, "Telegram: 10"}, // the whole selection past its end
        {true, 3, 3, 3, 10, "Telegram: 4"},
        {true, 2, 6, 2, 10, "Telegram: 3, selected 3...7"}, // either order
        {true, 4, 0, 9, 10, "Telegram: 5, selected 1...10"}, // all selected
        {true, 0, -1, -1, 0, ""}, // all selected on an empty list
    };
    TelegramStatus status;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.current << " " << s.anchor << " " << s.end << " of " << s.count);
        if (s.userMove) {
            ASSERT_TRUE(s.shown.has_value());
            EXPECT_EQ(status.Show(s.current, s.anchor, s.end, s.count).utf8_string(), *s.shown);
            continue;
        }
        const std::optional<wxString> shown = status.Follow(s.current, s.anchor, s.end, s.count);
        ASSERT_EQ(shown.has_value(), s.shown.has_value()) << (shown ? shown->utf8_string() : "");
        if (shown)
            EXPECT_EQ(shown->utf8_string(), *s.shown);
    }
}

TEST(TelegramSelection, RegionGoesBackOneCharacterOnlyWhenTheLineHasOne)
{
    VectorEventSource events = InterleavedRecord();
    const SequenceList list = InterleavedList();
    struct Case {
        int anchor;
        int end;
        double characterTime;
        std::optional<std::pair<std::int64_t, std::int64_t>> region;
    };
    const Case cases[] = {
        {0, 0, 0.0, std::make_pair(1000, 4000)}, // bit rate 0: no correction
        {0, 0, 1e-7, std::make_pair(900, 4000)}, // 100 ns per character
        {2, 0, 0.0, std::make_pair(1000, 8000)},
        {7, 7, 0.0, std::make_pair(7000, 8000)}, // past the list: the last telegram
        {0, 0, 1.0, std::make_pair(0, 4000)}, // never before the record start
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionRegion(events, list, c.anchor, c.end, c.characterTime), c.region)
            << c.anchor << " " << c.end;
    EXPECT_EQ(SelectionRegion(events, SequenceList{}, 0, 0, 0.0), std::nullopt) << "an empty list sends nothing";
}

TEST(GotoTarget, ReadsTheChosenEntryWithEitherSeparatorWhateverTheLocale)
{
    // A locale whose decimal separator is the comma, when the system has one.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    struct Case {
        bool byNumber;
        const char* number;
        const char* seconds;
        GotoTarget::Kind kind;
        std::int64_t value; // number or ns
    };
    const Case cases[] = {
        {true, "12", "3.5", GotoTarget::kNumber, 12},
        {true, "", "3.5", GotoTarget::kNone, 0},
        {false, "12", "", GotoTarget::kNone, 0},
        {false, "", "1.23456", GotoTarget::kTime, 1234560000},
        {false, "", "1,23456", GotoTarget::kTime, 1234560000},
        {false, "", "0,25", GotoTarget::kTime, 250000000},
        {false, "", ",5", GotoTarget::kTime, 500000000},
        {false, "", "7.", GotoTarget::kTime, 7000000000},
        {false, "", "999999.999999", GotoTarget::kTime, 999999999999000},
        {false, "", ",", GotoTarget::kNone, 0},
        {true, "9999999999", "", GotoTarget::kNumber, 9999999999}, // beyond 32 bits
        {true, "-3", "", GotoTarget::kNone, 0},
    };
    for (const Case& c : cases) {
        const GotoTarget target = ReadGotoTarget(c.byNumber, c.number, c.seconds);
        EXPECT_EQ(target.kind, c.kind) << c.number << " " << c.seconds;
        EXPECT_EQ(target.kind == GotoTarget::kNumber ? target.number : target.ns, c.value) << c.number << c.seconds;
    }
    std::setlocale(LC_NUMERIC, "C");
    if (german == nullptr)
        GTEST_LOG_(INFO) << "no German locale here: the cases ran in the C locale only";
}

TEST(FeedBudget, AStepOfTheCycleEndsWhenItsTimeIsUsedUp)
{
    std::vector<Byte> bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back({'A', 1000u * static_cast<std::uint64_t>(i), static_cast<std::uint16_t>(i & 0xFF)});
    VectorEventSource events(MakeEvents(bytes));
    TelegramSplitter splitter(events);
    ASSERT_TRUE(splitter.Load("function split() return STARTED + COMPLETED end"));
    splitter.SetViewMask(0);
    splitter.ResetSplitting();

    // Every look at the clock finds 10 ms gone: a 25 ms budget allows three slices.
    std::chrono::steady_clock::time_point now{};
    const FeedClock clock = [&now] { return now += std::chrono::milliseconds(10); };
    const FeedBudget budget{std::chrono::milliseconds(25), 400};
    std::vector<std::uint64_t> reads;
    for (int cycle = 0; cycle < 20; ++cycle) {
        const BudgetedFeed fed = FeedWithinBudget(splitter, budget, clock);
        reads.push_back(fed.read);
        if (!fed.more)
            break;
    }
    EXPECT_EQ(reads, (std::vector<std::uint64_t>{1200, 1200, 1200, 1200, 200}));
    EXPECT_EQ(splitter.Sequences().entries.size(), 5000u);

    // A clock that stands still still ends at the end of the events.
    const BudgetedFeed rest =
        FeedWithinBudget(splitter, budget, [] { return std::chrono::steady_clock::time_point{}; });
    EXPECT_EQ(rest.read, 0u);
    EXPECT_FALSE(rest.more);
}

TEST(RowCells, BoxColoursComeFromDefaultsTableAndBox)
{
    BoxSettings settings;
    settings.colours = {{"Addr", 0x00FF00}, {"*", 0x0000FF}};
    struct Case {
        std::int32_t defaultFg;
        TemplateBox box;
        std::int32_t alpha;
        BoxColours colours;
    };
    const Case cases[] = {
        {0, {"x", "Addr"}, 0, {0, 0x00FF00}}, // its own entry, not "*"
        {0, {"x", "Data"}, 0, {0, 0x0000FF}}, // "*" for the rest
        {-1, {"x", "Addr"}, 0, {0x404040, 0x00FF00}}, // a table colour and no default foreground
        {0, {"x", "Addr", 0xFF0000, 0x808080}, 0, {0xFF0000, 0x808080}},
        {0, {"x", "Addr", -1, 0xFF0000}, 50, {0, 0x7F7F00}}, // blended half with the table's
        {0, {"", "Addr", 0xFF0000, -1, 0, TemplateBox::kSpace}, 0, {-1, 0x00FF00}}, // a space: background only
    };
    for (const Case& c : cases) {
        settings.defaultFg = c.defaultFg;
        settings.alpha = c.alpha;
        const BoxColours got = ResolveBoxColours(c.box, settings);
        EXPECT_EQ(got.fg, c.colours.fg) << c.box.caption << " " << c.box.kind;
        EXPECT_EQ(got.bg, c.colours.bg) << c.box.caption << " " << c.box.kind;
    }
}

TEST(RowCells, PrefixCellsInTheirOrderAndTheOpenMark)
{
    VectorEventSource events = InterleavedRecord();
    const Telegram previous(events, 0, 5, 1, 0.0);
    const Telegram telegram(events, 8, 9, 3, 0.0);
    const std::vector<PrefixCell> cells = PrefixCells(telegram, previous, 31, true, 0, 0);
    ASSERT_EQ(cells.size(), 5u);
    const int order[] = {1, 2, 16, 4, 8};
    for (std::size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(cells[i].bit, order[i]);
    EXPECT_EQ(cells[0].value, "3...");
    EXPECT_EQ(cells[1].value, "0.000007");
    EXPECT_EQ(cells[4].value, "4us");
    EXPECT_EQ(PrefixCells(telegram, previous, 1, false, 0, 0)[0].value, "3");
    EXPECT_TRUE(PrefixCells(telegram, previous, 0, false, 0, 0).empty());
}

TEST(RowCells, DistanceIsATimeSpanText)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.04, "40ms"}, {1.5, "1.5s"}, {3e-6, "3us"}, {-0.0005, "-500us"}, {0.0, "0ns"}, {2.5e-9, "2ns"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDistance(c.seconds), c.text) << c.seconds;
}

TEST(RowCells, ABoxShowsTheLinesBelowItsCaptionCutToTheColumns)
{
    const std::string huge(1 << 20, 'x');
    const struct {
        std::string text;
        int lineCount;
        std::size_t columns;
        std::string shown;
    } cases[] = {
        {"ab", 2, 256, "ab"},
        {"one\ntwo\nthree", 3, 256, "one\ntwo"},
        {"one\ntwo", 1, 256, "one"}, // the caption's line only: the text keeps one line
        {"abcdef\nghijkl", 4, 3, "abc\nghi"},
        {huge, 2, 256, std::string(256, 'x')},
        {"", 2, 256, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownBoxText(c.text, c.lineCount, c.columns), c.shown) << c.text.substr(0, 20);
}

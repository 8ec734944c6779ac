/*
 * Tests the escaping of texts and the way the event view's options travel as arguments. StoredFrom
 * runs a command line through wxCmdLineParser into an ArgumentMap, which shows what start-up
 * keeps; the last test writes an EventViewState into a map and reads it back. A find rule may hold
 * spaces, quotes and line breaks, which its escaped form does not contain.
 */
#include "viewer/frame/core/ViewCommandLine.h"
#include "views/event/core/HexText.h"
#include "views/event/core/ViewOptions.h"

#include <gtest/gtest.h>

#include <wx/cmdline.h>
#include <wx/init.h>

#include <string>
#include <vector>

using namespace qvx::app;
using namespace qvx::app::eventview;

namespace {

// The map the start-up makes of a command line.
ArgumentMap StoredFrom(std::vector<std::string> arguments)
{
    // The parser skips the first argument as the program name, so one has to stand there.
    arguments.insert(arguments.begin(), "qvx_log");
    std::vector<wxString> texts(arguments.begin(), arguments.end());
    std::vector<const wxChar*> argv;
    // argv only points into the strings of texts, which must stay alive and unchanged while the
    // parser takes the arguments.
    for (const wxString& t : texts)
        argv.push_back(t.wc_str());
    std::vector<wxString> keep = texts;
    wxCmdLineParser parser(static_cast<int>(keep.size()), const_cast<wxChar**>(argv.data()));
    // The options have to be declared before Parse, which would otherwise reject them as unknown.
    AddSharedViewOptions(parser);
    AddEventViewOptions(parser);
    parser.Parse(false);
    ArgumentMap map;
    StoreEventViewOptions(parser, map);
    return map;
}

} // namespace

TEST(HexText, EscapesEveryByteButLettersAndDigitsAndReadsItBack)
{
    struct Case {
        std::string text;
        std::string encoded;
    };
    // Escaping works on bytes, not characters: the two UTF-8 bytes of one letter give @C3@A4.
    const Case cases[] = {
        {"a b", "a@20b"}, {"\n", "@0A"}, {"", ""}, {"AND: x", "AND@3A@20x"}, {"A='\xC3\xA4'", "A@3D@27@C3@A4@27"},
        {"@", "@40"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeHexText(c.text), c.encoded) << c.text;
        EXPECT_EQ(DecodeHexText(c.encoded), c.text) << c.encoded;
    }
    struct Decode {
        std::string encoded;
        std::string text;
    };
    // In the last case 0xC1 modulo 128 is 0x41, so the escape reads as @A1 and gives the byte
    // 0xA1. Its literal is split to keep the 1 out of the C++ hex escape.
    const Decode damaged[] = {
        {"a@2", "a"}, // an escape cut short at the end
        {"a@", "a"},
        {"a@zzb", "a"}, // decoding stops at the bad digit
        {"@4a", "J"}, // lower-case digits
        {"x@4", "x"},
        {"@\xC1"
         "1",
         "\xA1"}, // bytes are tested modulo 128: 0xC1 reads as "A"
    };
    for (const Decode& d : damaged)
        EXPECT_EQ(DecodeHexText(d.encoded), d.text) << d.encoded;
}

TEST(EventViewOptions, StartUpStoresOnlyWhatTheViewTakes)
{
    wxInitializer init;
    struct Case {
        std::vector<std::string> arguments;
        std::string expected; // the map's text
    };
    // Without -s the map gets -s1. Values such as -m 5 or -o 0 leave no entry, and the entries
    // come out in key order, not as typed.
    const Case cases[] = {
        {{"-x", "5"}, " -s1"},
        {{"-x", "5", "-m", "5", "-o", "0"}, " -s1"},
        {{"-x", "5", "-m", "-1", "-o", "-3"}, " -s1"},
        {{"-x", "5", "-m", "2", "-o", "40", "-i", "7", "-s", "7"}, " -i7 -m2 -o40 -s7"},
        {{"-x", "5", "-c", "1:2", "--findRule=A@3D@2A"}, " --findRule=A@3D@2A -c1:2 -s1"},
    };
    for (const Case& c : cases) {
        ArgumentMap map = StoredFrom(c.arguments);
        EXPECT_EQ(map.ToString().utf8_string(), c.expected) << c.arguments.size();
    }
    EXPECT_EQ(StoredFrom({"-x", "5", "-f", "Sans_Bold_10"}).Get("-f"), "Sans Bold 10");
}

TEST(EventViewOptions, StateTravelsThroughTheMapAndReadsByLeadingDigits)
{
    EventViewState state;
    state.syncMode = 2;
    state.viewMode = 1;
    state.topRow = 120;
    state.cursorRow = 130;
    state.font = "Monospace Bold 10";
    state.columnWidths = "80:0:60";
    state.findRule = "OR: A='x' B=*\nRTS=high";
    ArgumentMap map;
    WriteEventViewState(state, map);
    EXPECT_EQ(map.Get("-f"), "Monospace_Bold_10");
    // Seven fields were set, so seven arguments are due, although the font holds spaces and the
    // rule a line break.
    EXPECT_EQ(map.ToArguments().size(), 7u) << "every entry stays one argument: " << map.ToString();
    const EventViewState back = ReadEventViewState(map);
    EXPECT_EQ(back.syncMode, 2);
    EXPECT_EQ(back.viewMode, 1);
    EXPECT_EQ(back.topRow, 120);
    EXPECT_EQ(back.cursorRow, 130);
    EXPECT_EQ(back.columnWidths, "80:0:60");
    EXPECT_EQ(back.findRule, state.findRule);

    ArgumentMap odd;
    odd.Set("-o", "12abc");
    odd.Set("-i", "x3");
    // A leading minus is read too: -1 arrives unchanged and is not replaced by the 1 that start-up
    // stores.
    odd.Set("-s", "-1");
    const EventViewState read = ReadEventViewState(odd);
    EXPECT_EQ(read.topRow, 12);
    EXPECT_EQ(read.cursorRow, 0);
    EXPECT_EQ(read.syncMode, -1);
    EXPECT_EQ(read.viewMode, 0) << "a missing key reads 0";
}

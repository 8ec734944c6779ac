/*
 * Checks the fixed-size header block that BuildRecordHeader makes from parsed command-line
 * options. The fixture turns a list of option words into an Args, builds the block from it and
 * reads it back through RecordHeader, so most tests compare given options with the values the
 * reader returns. Others look at the raw bytes, or at the event mask alone. A block that cannot be
 * built comes back as an empty string, which the refusal tests rely on.
 */
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "recorder/tests/ArgvBuilder.h"

#include "libqvxcommon/core/RecordHeader.h"

#include <gtest/gtest.h>
#include <wx/msgout.h>

#include <memory>

using namespace qvx::app;
using qvx::common::RecordHeader;

namespace {

class RecordHeaderTest : public ::testing::Test {
protected:
    // Replaces the argument vector and the Args of any earlier call, so a returned reference is
    // good only until the next Parse. The program name goes in front because a parser takes the
    // first word of argv as the program and not as an option. The check is an EXPECT because a
    // gtest ASSERT cannot be used in a function that returns a value.
    Args& Parse(std::vector<std::string> words)
    {
        words.insert(words.begin(), "qvx_record");
        line = std::make_unique<ArgvBuilder>(words);
        args = std::make_unique<Args>(line->argc(), line->argv());
        EXPECT_TRUE(args->ParseCommandLine());
        return *args;
    }

    // Builds the header of the given options and reads it back.
    std::string Build(std::vector<std::string> words, RecordHeader& header, int model = 2)
    {
        const std::string block =
            BuildRecordHeader(model, "QVX00042", "2026-01-02", Parse(std::move(words)), 1700000000);
        // An empty block means the settings were refused. The reader is skipped then, so header
        // keeps what it held before and the caller has to look at the returned block first.
        if (!block.empty()) {
            EXPECT_TRUE(header.Read(block.data(), block.size()));
        }
        return block;
    }

    // The Arguments base stores the argv pointer without copying the words, so line has to outlive
    // args. Members are destroyed in reverse order, which makes this order of declaration matter.
    std::unique_ptr<ArgvBuilder> line;
    std::unique_ptr<Args> args;
};

TEST_F(RecordHeaderTest, BlockShape)
{
    RecordHeader header;
    const std::string block = Build({}, header);
    ASSERT_EQ(block.size(), 3072u);
    EXPECT_EQ(block[3071], '\0');
    EXPECT_EQ(block.rfind("version:7.0.12\n", 0), 0u);
    // The conversion through c_str stops at the first zero byte, so text is the written part of
    // the block without its padding.
    const std::string text(block.c_str());
    // Without -c the configfile key is still written, with nothing after the colon, and it is the
    // last line of the text.
    EXPECT_TRUE(text.ends_with("\nconfigfile:\n")) << text;
    EXPECT_EQ(block.find_first_not_of('\0', text.size()), std::string::npos) << "zero bytes after the text";

    EXPECT_EQ(header.Analyzer(), 2);
    EXPECT_EQ(header.SerialNumber(), "QVX00042");
    EXPECT_EQ(header.Firmware(), "2026-01-02");
    EXPECT_EQ(header.StartTime(), 1700000000u);
    EXPECT_EQ(header.Bitrate(), 115200);
    EXPECT_EQ(header.DataLength(), 8);
    EXPECT_EQ(header.Parity(), 0);
    EXPECT_EQ(header.Transmission(), 0);
    for (int i = 0; i < RecordHeader::RegionCount; ++i) {
        EXPECT_FALSE(header.Region(i).IsDefined());
    }
}

TEST_F(RecordHeaderTest, ConfigFilePathIsWrittenUnchanged)
{
    RecordHeader header;
    const std::string block = Build({"-c", "../conf/my tools.config"}, header);
    EXPECT_NE(block.find("\nconfigfile:../conf/my tools.config\n"), std::string::npos);
}

TEST_F(RecordHeaderTest, FieldsFollowTheOptions)
{
    struct Case {
        std::vector<std::string> words;
        int bitrate, datalen, parity, mask, transmission;
    };
    // The low eight mask bits stand for the signals of -l, 0x100 for data A and 0x200 for data B.
    // For example "-l 2,3" sets bits 1 and 2, which is 0x006, and with data A disabled only 0x200
    // is added, giving 0x206.
    const Case cases[] = {
        {{"-b", "9600", "-p", "7E1"}, 9600, 7, 2, 0x300, 0},
        {{"-p", "5O2"}, 115200, 5, 1, 0x300, 0},
        {{"-p", "8S1"}, 115200, 8, 4, 0x300, 0},
        // Nine data bits: the analyzer takes no parity bit, the header says none.
        {{"-p", "9E1"}, 115200, 9, 0, 0x300, 0},
        {{"-p", "9O1"}, 115200, 9, 0, 0x300, 0},
        {{"-l", "1"}, 115200, 8, 0, 0x301, 0},
        {{"-l", "2,3", "--disable-dataA"}, 115200, 8, 0, 0x206, 0},
        {{"-l", "", "--disable-dataA", "--disable-dataB"}, 115200, 8, 0, 0x000, 0},
        {{"--disable-dataB"}, 115200, 8, 0, 0x100, 0},
        {{"--transmission=sync-ssi", "--frame-bits=24", "-b", "500000"}, 500000, 24, 0, 0x300, 1},
        {{"--transmission=manchester-t0", "-b", "250000"}, 250000, 8, 0, 0x300, 2},
    };
    for (const auto& c : cases) {
        // A new header for each case keeps a value read in an earlier round from satisfying this
        // one.
        RecordHeader header;
        ASSERT_FALSE(Build(c.words, header).empty()) << c.words[0];
        EXPECT_EQ(header.Bitrate(), c.bitrate) << c.words[0] << " " << c.words[1];
        EXPECT_EQ(header.DataLength(), c.datalen) << c.words[1];
        EXPECT_EQ(header.Parity(), c.parity) << c.words[1];
        EXPECT_EQ(header.EventMask(), c.mask) << c.words[1];
        EXPECT_EQ(header.Transmission(), c.transmission) << c.words[1];
    }
}

TEST_F(RecordHeaderTest, ParameterBlocks)
{
    RecordHeader async;
    Build({"-b", "9600", "-p", "7E1"}, async);
    // The line format travels in the main fields; the block adds no flags.
    EXPECT_EQ(async.Uart().bitrate, 9600);
    EXPECT_EQ(async.Uart().dataBits, 7);
    EXPECT_FALSE(async.Uart().invert);
    EXPECT_FALSE(async.Uart().revert);

    RecordHeader ssi;
    Build({"--transmission=sync-ssi", "--frame-bits=12", "--clock-delay", "--doubled-frame", "-b", "64000"}, ssi);
    EXPECT_EQ(ssi.Ssi().bitrate, 64000);
    EXPECT_EQ(ssi.Ssi().bits, 12);
    EXPECT_EQ(ssi.Ssi().delay, 1);
    EXPECT_TRUE(ssi.Ssi().doubleTransmission);

    RecordHeader manchester;
    Build({"--transmission=manchester-t1", "--bit-order=0", "-b", "125000"}, manchester);
    EXPECT_EQ(manchester.Manchester().bitrate, 125000);
    EXPECT_FALSE(manchester.Manchester().msbFirst);
    // The type tells the two Manchester variants apart: manchester-t1 has to read back as 3.
    EXPECT_EQ(manchester.Manchester().type, 3);
}

TEST_F(RecordHeaderTest, AuxIoAndWiring)
{
    RecordHeader header;
    // The two I/O values differ, so a swap of the two fields would show. The last argument is the
    // model, which Analyzer returns below.
    Build({"--io1=12", "--io2=7", "-w", "3"}, header, 3);
    EXPECT_EQ(header.AuxIo(0), 12);
    EXPECT_EQ(header.AuxIo(1), 7);
    EXPECT_EQ(header.BusWiring(), 3);
    EXPECT_EQ(header.Analyzer(), 3);
}

TEST_F(RecordHeaderTest, RefusedWhenItCannotHoldTheSettings)
{
    RecordHeader header;
    // A path with a line break would add its own keys to the header.
    EXPECT_TRUE(Build({"-c", "a.config\nbitrate:1"}, header).empty());
    EXPECT_TRUE(Build({"-c", "a.config\r"}, header).empty());
    // A path that does not fit into the 3072 bytes.
    EXPECT_TRUE(Build({"-c", std::string(3000, 'p')}, header).empty());
    // A serial number with a line break is refused too.
    EXPECT_TRUE(BuildRecordHeader(0, "QVX1\nbitrate:1", "", Parse({}), 0).empty());
    // The longest path that still fits gives a full block ending in zero.
    const std::string shortest = Build({}, header);
    // The text may take 3071 bytes, since the last one has to stay zero. Each path character adds
    // one byte to the text with the empty path: if that were 271 bytes long, room would be 2800.
    const std::size_t room = 3071 - std::string(shortest.c_str()).size();
    const std::string block = Build({"-c", std::string(room, 'p')}, header);
    ASSERT_EQ(block.size(), 3072u);
    EXPECT_EQ(block[3071], '\0');
    // A character in the last byte but one proves that the text fills the block completely and
    // that room is the true limit.
    EXPECT_NE(block[3070], '\0');
    EXPECT_TRUE(Build({"-c", std::string(room + 1, 'p')}, header).empty());
}

TEST_F(RecordHeaderTest, EventMaskTable)
{
    struct Case {
        int signals;
        bool a, b;
        int mask;
    };
    const Case cases[] = {{0, true, true, 0x300},
                          {0x301, true, true, 0x301},
                          {0x3FF, false, true, 0x2FF},
                          {0x306, false, false, 0x006},
                          {0, true, false, 0x100}};
    // Turns the low eight bits of signals back into option words. For 0x306 bits 1 and 2 give the
    // list "2,3"; the 0x300 part is not passed on, because the data channels are controlled by the
    // two disable options alone. With both disabled the mask is 0x006.
    for (const auto& c : cases) {
        std::vector<std::string> words;
        // With no signals the -l option is left out altogether, which is a different command line
        // from -l with an empty list.
        if (c.signals) {
            std::string list;
            for (int i = 0; i < 8; ++i) {
                if (c.signals & (1 << i)) {
                    list += (list.empty() ? "" : ",") + std::to_string(i + 1);
                }
            }
            words = {"-l", list};
        }
        if (!c.a) {
            words.push_back("--disable-dataA");
        }
        if (!c.b) {
            words.push_back("--disable-dataB");
        }
        EXPECT_EQ(HeaderEventMask(Parse(words)), c.mask) << c.signals;
    }
}

} // namespace

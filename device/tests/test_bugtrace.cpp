/*
 * Tests the layout of the trace's hex dumps and where a written line goes. A new trace writes
 * nothing; level 2 passes each line straight to the named file, or to standard error when no name
 * is set; level 3 holds lines in the buffer until a flush. The tests read the files back to see
 * when text arrived.
 */
#include "DeviceTestSupport.h"

#include "device/BugTrace.h"

#include <fcntl.h>
#include <gmock/gmock.h>

using qvx::device::BugTrace;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

TEST(BugTrace, HexDumpLines)
{
    std::string letters;
    for (char c = 'A'; c <= 'T'; ++c)
        letters += c;
    const std::string dump = BugTrace::HexDump(letters.data(), letters.size());
    const std::string first = "00000000 | 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ABCDEFGHIJKLMNOP\n";
    // Four bytes leave twelve of the sixteen columns free, each three characters wide, so 36
    // spaces keep the text column aligned.
    const std::string second = "00000010 | 51 52 53 54 " + std::string(36, ' ') + "QRST\n";
    EXPECT_EQ(dump, first + second);
    EXPECT_EQ(BugTrace::HexDump(letters.data(), 16), first);
    EXPECT_EQ(BugTrace::HexDump(letters.data(), 0), "");
    // Bytes outside printable ASCII show as dots, 0x7F included; thirteen free columns give 39
    // spaces.
    const unsigned char odd[3] = {0x00, 0x7F, 0xC4};
    EXPECT_EQ(BugTrace::HexDump(odd, 3), "00000000 | 00 7F C4 " + std::string(39, ' ') + "...\n");
}

TEST(BugTrace, StampedLinesAndDumps)
{
    BugTrace trace;
    trace.SetLevel(3);
    trace.Write("hello");
    // MatchesRegex compares the whole buffer, so a second line or a missing newline fails too.
    EXPECT_THAT(trace.Buffer(), ::testing::MatchesRegex("\\[[0-9]{2}:[0-9]{2}:[0-9]{2}\\]  hello\n"));
    const char bytes[2] = {'a', 'b'};
    trace.DumpBytes(bytes, 2, 26);
    EXPECT_NE(trace.Buffer().find("  \nBug/Error sequence at:0x1a\n\n"), std::string::npos);
    BugTrace plain;
    plain.SetLevel(3);
    // A position of -1 leaves out the headline but not the bytes; 26 above appears in hex as 0x1a.
    plain.DumpBytes(bytes, 2, -1);
    EXPECT_EQ(plain.Buffer().find("Bug/Error"), std::string::npos);
    EXPECT_NE(plain.Buffer().find("61 62"), std::string::npos);
}

TEST(BugTrace, LevelsAndFiles)
{
    const std::string path = qvx::device::test::UniqueTempPath("qvx-bugtrace");
    {
        BugTrace off;
        off.SetFileName(path);
        off.Write("nothing");
        off.Flush();
        EXPECT_EQ(off.Buffer(), "");
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        BugTrace two;
        two.SetLevel(2);
        two.SetFileName(path);
        two.Write("line one");
        EXPECT_EQ(two.Buffer(), ""); // written at once
        EXPECT_NE(ReadFile(path).find("line one"), std::string::npos);
    }
    {
        BugTrace three;
        three.SetLevel(3);
        three.SetFileName(path);
        three.Write("kept");
        // The file still exists from the level 2 block, so the test searches for the new word.
        EXPECT_EQ(ReadFile(path).find("kept"), std::string::npos);
        three.Flush();
        EXPECT_NE(ReadFile(path).find("kept"), std::string::npos);
    }
    {
        BugTrace missing;
        missing.SetLevel(2);
        missing.SetFileName(path + "-no/such/folder/bugtrace.txt");
        missing.Write("dropped"); // and the program runs on
        EXPECT_EQ(missing.Buffer(), "");
    }
    std::filesystem::remove(path);
}

TEST(BugTrace, WithoutAFileItWritesToStandardErrorNotOutput)
{
    const std::string outPath = qvx::device::test::UniqueTempPath("qvx-stdout");
    const std::string errPath = qvx::device::test::UniqueTempPath("qvx-stderr");
    // Text still buffered by the test runner must go out now, or it would land in the redirected
    // files.
    std::fflush(stdout);
    std::fflush(stderr);
    const int savedOut = dup(1), savedErr = dup(2);
    const int out = open(outPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    dup2(out, 1);
    dup2(err, 2);
    BugTrace trace;
    trace.SetLevel(2);
    trace.Write("to the error stream");
    // Flushing before the descriptors are restored sends any buffered trace text to the files, not
    // the console.
    std::fflush(stdout);
    std::fflush(stderr);
    // Restored before the checks, so that a failure message reaches the real output.
    dup2(savedOut, 1);
    dup2(savedErr, 2);
    close(out);
    close(err);
    close(savedOut);
    close(savedErr);
    EXPECT_EQ(ReadFile(outPath), "");
    EXPECT_NE(ReadFile(errPath).find("to the error stream"), std::string::npos);
    std::filesystem::remove(outPath);
    std::filesystem::remove(errPath);
}

} // namespace

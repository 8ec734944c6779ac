/*
 * Takes RecordWriter through its ways to open an output: a plain file, a file kept until the first
 * bytes, a new file with a free name, a safe save, and a descriptor passed in. Header, events and
 * single bytes are then written, Flush pushes them out, and Finish or Abandon settles what becomes
 * of the file. Write errors are not reported by the writing calls but by Flush, Broken and the
 * result of Finish. The checks read the files back or look at that result.
 */
#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::common;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

namespace {

class RecordWriterTest : public ::testing::Test {
protected:
    TempFolder temp_;
};

// The block starts zeroed and the result of PadHeaderText is not looked at. A text of 3072 bytes
// or more would leave it all zeros, so keep the texts short.
RecordHeaderBlock HeaderOf(const std::string& text)
{
    RecordHeaderBlock block{};
    PadHeaderText(text, block);
    return block;
}

LogEvent Event(uint32_t number)
{
    LogEvent e;
    // The product is computed in 32 bits, which is enough for numbers up to 4294967.
    e.SetTimestamp(number * 1000u);
    e.SetNumber(number);
    return e;
}

TEST_F(RecordWriterTest, HeaderEventsAndRunsReachTheFile)
{
    const std::string path = temp_.File("out.qvxlog");
    const RecordHeaderBlock header = HeaderOf("version:7.0.12\nhighres:1\n");
    std::string expected(header.data(), header.size());
    std::string run;
    // Builds the expected file by hand. The first 10000 events go through WriteEvent one by one,
    // the others in a single WriteEvents call, so the comparison also proves that both ways keep
    // their order.
    for (uint32_t n = 0; n < 20000; ++n) {
        LogEvent e = Event(n);
        std::string bytes(24, '\0');
        e.CopyTo(bytes.data());
        (n < 10000 ? expected : run) += bytes;
    }
    expected += run;
    {
        RecordWriter out;
        ASSERT_TRUE(out.OpenFile(path));
        EXPECT_EQ(out.Path(), path);
        out.WriteHeader(header);
        for (uint32_t n = 0; n < 10000; ++n)
            out.WriteEvent(Event(n));
        // The second argument counts events, not bytes: 240000 / 24 = 10000.
        out.WriteEvents(run.data(), run.size() / 24);
        EXPECT_TRUE(out.Finish().IsOk());
    }
    EXPECT_EQ(ReadFile(path), expected);
}

// The recorder's -u: "name-1.ext", "name-2.ext"; a name without extension too.
TEST_F(RecordWriterTest, NewFilesGetTheNextFreeName)
{
    struct Case {
        const char* name;
        const char* second;
        const char* third;
    };
    const Case cases[] = {
        {"20260101-10h00m00s.qvxlog", "20260101-10h00m00s-1.qvxlog", "20260101-10h00m00s-2.qvxlog"},
        {"plain", "plain-1", "plain-2"},
    };
    for (const auto& c : cases) {
        std::string stem, extension;
        // A name without a dot gives an empty extension, so the suffix is simply put at its end.
        SplitExtension(temp_.File(c.name), stem, extension);
        RecordWriter first, second, third;
        long long counter = 0;
        ASSERT_TRUE(first.CreateNew(stem, extension, NameSuffixStyle::Dash, counter));
        // Starting again from 0 makes the writer find the free name by itself. The files before it
        // are still empty and open, so creating a file is what claims its name.
        counter = 0;
        ASSERT_TRUE(second.CreateNew(stem, extension, NameSuffixStyle::Dash, counter));
        counter = 0;
        ASSERT_TRUE(third.CreateNew(stem, extension, NameSuffixStyle::Dash, counter));
        EXPECT_EQ(second.Path(), temp_.File(c.second));
        EXPECT_EQ(third.Path(), temp_.File(c.third));
        first.Put('1');
        second.Put('2');
        EXPECT_TRUE(first.Finish().IsOk());
        EXPECT_TRUE(second.Finish().IsOk());
        EXPECT_EQ(ReadFile(temp_.File(c.name)), "1");
        EXPECT_EQ(ReadFile(temp_.File(c.second)), "2");
    }
}

TEST_F(RecordWriterTest, PlainOpenTruncatesAndFailuresHaveAReason)
{
    const std::string path = temp_.File("again.bin");
    WriteFile(path, "old contents");
    RecordWriter out;
    ASSERT_TRUE(out.OpenFile(path));
    EXPECT_TRUE(out.Finish().IsOk());
    // OpenFile empties the file at once and leaves it there even if nothing follows, in contrast
    // to OpenFileKeepingContents below.
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    RecordWriter missing;
    // The folder does not exist, and OpenFile does not create it. The reason stays available in
    // Result.
    EXPECT_FALSE(missing.OpenFile(temp_.File("missing/x.bin")));
    EXPECT_EQ(missing.Result().status, StreamStatus::CannotCreate);
    EXPECT_EQ(missing.Result().error, ENOENT);
}

// The recorder's output: a file that is there is cut only when the recording
// writes its first bytes; a file made for a recording that wrote nothing goes.
TEST_F(RecordWriterTest, KeptUntilTheFirstBytesAndNoEmptyFileLeft)
{
    struct Case {
        const char* what;
        bool exists;
        bool unique; // -u: CreateNew
        const char* written;
        bool left; // the file is there afterwards
        const char* contents;
    };
    const Case cases[] = {
        {"existing, nothing written", true, false, "", true, "old and long contents"},
        {"existing, written", true, false, "new", true, "new"},
        {"new, nothing written", false, false, "", false, ""},
        {"new, written", false, false, "new", true, "new"},
        {"unique, nothing written", false, true, "", false, ""},
        {"unique, written", false, true, "new", true, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = temp_.File("record.qvxlog");
        // The cases share one path. Without this a file left by the case before would turn "new"
        // into "existing".
        std::filesystem::remove(path);
        // The old text is longer than "new" on purpose: if the first write did not cut the file,
        // it would read "new and long contents".
        if (c.exists)
            WriteFile(path, "old and long contents");
        RecordWriter out;
        if (c.unique) {
            std::string stem, extension;
            SplitExtension(path, stem, extension);
            long long counter = 0;
            ASSERT_TRUE(out.CreateNew(stem, extension, NameSuffixStyle::Dash, counter));
            // CreateNew chooses the name, so the checks have to ask the writer for it.
            path = out.Path();
        } else {
            ASSERT_TRUE(out.OpenFileKeepingContents(path));
        }
        out.Put(c.written);
        // With nothing written this Flush has nothing to push out and must leave the old contents
        // alone.
        out.Flush();
        EXPECT_TRUE(out.Finish().IsOk());
        EXPECT_EQ(std::filesystem::exists(path), c.left);
        if (c.left) {
            EXPECT_EQ(ReadFile(path), c.contents);
        }
    }
}

TEST_F(RecordWriterTest, WriteAfterFinishFails)
{
    RecordWriter out;
    ASSERT_TRUE(out.OpenFile(temp_.File("closed.bin")));
    ASSERT_TRUE(out.Finish().IsOk());
    out.Put('x');
    // Put gives no result here, so the refused byte is noticed at the Flush.
    EXPECT_FALSE(out.Flush());
}

// One writer, one file after the other (the splitter).
TEST_F(RecordWriterTest, GoesOnToTheNextFile)
{
    RecordWriter out;
    long long counter = 0;
    ASSERT_TRUE(out.CreateNew(temp_.File("xaa"), ".qvxlog", NameSuffixStyle::Parenthesis, counter));
    out.Put('a');
    // Opening the next file completes the one before: the "a" is still pending here and must end
    // up in the first file. Both names are free, so no suffix is added.
    ASSERT_TRUE(out.CreateNew(temp_.File("xab"), ".qvxlog", NameSuffixStyle::Parenthesis, counter));
    out.Put('b');
    EXPECT_TRUE(out.Finish().IsOk());
    EXPECT_EQ(ReadFile(temp_.File("xaa.qvxlog")), "a");
    EXPECT_EQ(ReadFile(temp_.File("xab.qvxlog")), "b");
}

TEST_F(RecordWriterTest, FullDiskIsAnError)
{
    // On Linux this device can be opened like a file but fails each write with ENOSPC, which
    // imitates a full disk.
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    RecordWriter out;
    ASSERT_TRUE(out.OpenFile("/dev/full"));
    out.WriteEvent(Event(1));
    EXPECT_FALSE(out.Flush());
    EXPECT_TRUE(out.Broken());
    // Finish still reports the failure that Flush ran into, so a caller that checks at the end
    // alone does not miss it.
    const StreamResult r = out.Finish();
    EXPECT_EQ(r.status, StreamStatus::WriteFailed);
    EXPECT_EQ(r.error, ENOSPC);
    EXPECT_EQ(StreamResultText(r), "cannot write /dev/full: No space left on device");
}

// A reader that went away ends a stream tool quietly and is the recorder's error.
TEST(RecordWriterPipe, ReaderGoneFollowsThePolicy)
{
    // By default SIGPIPE would end the whole test program at the write. Ignored, it lets the write
    // fail with an error code. The setting stays in force for the tests that run afterwards.
    std::signal(SIGPIPE, SIG_IGN);
    for (ReaderGonePolicy policy : {ReaderGonePolicy::EndsQuietly, ReaderGonePolicy::IsAnError}) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ::close(fds[0]);
        RecordWriter out(fds[1], policy);
        out.WriteEvent(Event(1));
        // Flush and Broken behave the same under both policies; they differ in the result of
        // Finish. A loop that has to stop must therefore ask Broken and not wait for an error
        // result.
        EXPECT_FALSE(out.Flush());
        EXPECT_TRUE(out.Broken()) << "the loop stops either way";
        const StreamResult r = out.Finish();
        if (policy == ReaderGonePolicy::EndsQuietly) {
            EXPECT_TRUE(r.IsOk());
        } else {
            EXPECT_EQ(r.status, StreamStatus::ReaderGone);
            EXPECT_EQ(StreamReasonText(r), "its reader went away");
        }
        ::close(fds[1]);
    }
}

// A safe save replaces the file only when all of it is written.
TEST_F(RecordWriterTest, SafeSaveReplacesTheFileAtTheEnd)
{
    const std::string path = temp_.File("saved.qvxlog");
    WriteFile(path, "old record");
    {
        RecordWriter out;
        ASSERT_TRUE(out.SaveAtomically(path));
        out.WriteHeader(HeaderOf("version:7.0.12\nhighres:1\n"));
        out.WriteEvent(Event(7));
        out.Flush();
        // Even after a Flush the path shows the old record, because the new bytes are kept
        // elsewhere until Finish puts them in place.
        EXPECT_EQ(ReadFile(path), "old record");
        ASSERT_TRUE(out.Finish().IsOk());
    }
    RecordReader in;
    StreamResult r;
    ASSERT_TRUE(in.Open(path, r));
    ASSERT_TRUE(in.ReadHeader().IsOk());
    LogEvent e;
    ASSERT_EQ(in.Next(e), RecordReader::Status::Event);
    EXPECT_EQ(e.Number(), 7u);
    EXPECT_EQ(in.Next(e), RecordReader::Status::End);
}

TEST_F(RecordWriterTest, AnAbandonedOutputLeavesNoFileAndTheOldOneIntact)
{
    const std::string kept = temp_.File("kept.qvxlog");
    WriteFile(kept, "old record");
    const std::string made = temp_.File("made.qvxlog");
    {
        RecordWriter safe;
        ASSERT_TRUE(safe.SaveAtomically(kept));
        RecordWriter plain;
        ASSERT_TRUE(plain.OpenFile(made));
        for (RecordWriter* out : {&safe, &plain}) {
            out->WriteHeader(HeaderOf("version:7.0.12\nhighres:1\n"));
            out->WriteEvent(Event(1));
            // One event is flushed and the next is not, so Abandon has to deal with bytes already
            // in a file as well as with pending ones.
            out->Flush();
            out->WriteEvent(Event(2));
            out->Abandon();
        }
    }
    EXPECT_EQ(ReadFile(kept), "old record");
    EXPECT_FALSE(std::filesystem::exists(made));
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp_.Path()))
        ++files;
    // The one file is the kept record. A temporary file of the safe save would raise the count to
    // 2.
    EXPECT_EQ(files, 1u) << "no temporary file stays behind";
}

// A reader's header goes on as the reader passes it on.
TEST_F(RecordWriterTest, PassesTheReadersHeaderOn)
{
    // The two header lines are 25 bytes long, and the zeros fill up to 3072.
    WriteFile(temp_.File("old.qvxlog"), std::string("version:7.0.12\nhighres:0\n") + std::string(3072 - 25, '\0'));
    RecordReader in;
    StreamResult r;
    ASSERT_TRUE(in.Open(temp_.File("old.qvxlog"), r));
    ASSERT_TRUE(in.ReadHeader().IsOk());
    RecordWriter out;
    ASSERT_TRUE(out.OpenFile(temp_.File("new.qvxlog")));
    // This overload takes the header from the reader, so ReadHeader must have run before. The file
    // said highres:0, but what is passed on says highres:1, in line with the converted events that
    // the reader delivers.
    out.WriteHeader(in);
    ASSERT_TRUE(out.Finish().IsOk());
    // The explicit length 27 keeps the two zero bytes in the expected string. They show that
    // padding follows directly after the 25 bytes of text.
    EXPECT_EQ(ReadFile(temp_.File("new.qvxlog")).substr(0, 27), std::string("version:7.0.12\nhighres:1\n\0\0", 27));
}

} // namespace

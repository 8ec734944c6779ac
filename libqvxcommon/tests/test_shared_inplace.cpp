// A record file shown where it lies: the writer maps it read-only behind its
// header, its readers follow without being told, nothing is copied until the
// record goes on, and a file that changes under the mapping ends the record.
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/files/KernelCopy.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

using qvx::common::LogEvent;
using namespace qvx::ipc;
using qvx::testsupport::IsNumberedEvent;
using qvx::testsupport::NumberedEvent;

namespace {

// Not a multiple of a 4096-byte page, so a mapping that starts on a page border has part of the
// header in front of the first event.
constexpr std::uint64_t kHeaderBytes = 3072;

// A record file: a header block, then `n` events numbered from `first` on.
std::string RecordBytes(std::uint32_t n, std::uint32_t first = 0)
{
    // The header is filled with a byte other than zero, so header bytes cannot be mistaken for the
    // untouched zeros of an own record file.
    std::string bytes(kHeaderBytes, 'h');
    for (std::uint32_t i = 0; i < n; ++i) {
        const LogEvent e = NumberedEvent(first + i);
        bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
    }
    return bytes;
}

std::string Contents(const std::string& path)
{
    // A file that cannot be opened gives an empty string and no error.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The process maps the file of this inode (a look at /proc/self/maps).
bool MapsInode(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return false;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, rights, offset, device;
        unsigned long long inode = 0;
        // The fields before the inode are read only to get past them. Comparing the inode instead
        // of the name shows that this very file is mapped and not another one under the same path.
        fields >> range >> rights >> offset >> device >> inode;
        if (inode == info.st_ino)
            return true;
    }
    return false;
}

// A writer with its own, still empty record file, ready to be switched to showing another file.
// The path is declared before the writer because the writer's constructor uses it, and members are
// initialised in the order of their declaration.
struct Arrays {
    explicit Arrays(const qvx::testsupport::TempFolder& folder, std::uint32_t capacity = 100000)
        : own(folder.File("own")), writer(wxString::FromUTF8(own), kSharedWriter)
    {
        writer.Create(capacity);
        writer.Open();
    }
    // Removes the name of the shared memory object belonging to this path. Existing mappings of it
    // stay usable, so it does no harm that the writer is destroyed only after this.
    ~Arrays() { shm_unlink(("/" + CountObjectName(wxString::FromUTF8(own)).utf8_string()).c_str()); }

    std::string own;
    SharedArray<LogEvent> writer;
};

} // namespace

TEST(SharedArrayInPlaceTest, ARecordFileIsReadWhereItLiesByTheWriterAndEveryReader)
{
    qvx::testsupport::TempFolder folder;
    // The four bytes of "tail" are less than one event, so the capacity must come out as 5000 and
    // not more.
    const std::string file = folder.Write("shown.qvxlog", RecordBytes(5000) + "tail");
    Arrays a(folder);
    // Opened while the writer still uses its own file. It is never opened again, so the loop below
    // shows that it follows the switch by itself; "after" covers a reader that arrives later.
    SharedArray<LogEvent> before(a.writer);
    ASSERT_TRUE(before.Open());

    ASSERT_TRUE(a.writer.OpenInPlace(wxString::FromUTF8(file), kHeaderBytes));
    EXPECT_TRUE(a.writer.IsInPlace());
    EXPECT_EQ(a.writer.Capacity(), 5000u) << "the whole events behind the header";
    // OpenInPlace gives the capacity; how many of the events count is set separately.
    ASSERT_TRUE(a.writer.SetCount(5000));
    SharedArray<LogEvent> after(a.writer);
    ASSERT_TRUE(after.Open());

    for (SharedArray<LogEvent>* array : {&a.writer, &before, &after}) {
        ASSERT_EQ(array->Count(), 5000u);
        for (std::uint32_t i : {0u, 1u, 2047u, 4999u})
            EXPECT_TRUE(IsNumberedEvent(array->At(i), i)) << i;
        LogEvent copied[3];
        // Indexes 4997 to 4999 are the last three events, so the copy ends exactly at the end of
        // the record.
        ASSERT_EQ(array->CopyOut(4997, 3, copied), 3u);
        EXPECT_TRUE(IsNumberedEvent(&copied[2], 4999));
        EXPECT_THROW(array->At(5000), std::out_of_range);
        EXPECT_EQ(array->ItemFileName().utf8_string(), file);
        EXPECT_EQ(array->ItemOffset(), kHeaderBytes);
    }
    EXPECT_TRUE(MapsInode(file)) << "the file itself is mapped";
    // Nothing of the file went into the own record file.
    const std::string own = Contents(a.own);
    // The own file was created at its full size and must still consist of zeros only.
    EXPECT_EQ(own.find_first_not_of('\0'), std::string::npos);
}

TEST(SharedArrayInPlaceTest, TheRecordGoesOnInACopyAndANewRecordInTheOwnFile)
{
    qvx::testsupport::TempFolder folder;
    const std::string original = RecordBytes(3000);
    const std::string file = folder.Write("shown.qvxlog", original);
    struct Case {
        const char* name;
        bool clear; // a new record instead of an append
    };
    for (const Case c : {Case{"append", false}, Case{"new record", true}}) {
        SCOPED_TRACE(c.name);
        Arrays a(folder);
        SharedArray<LogEvent> reader(a.writer);
        ASSERT_TRUE(reader.Open());
        ASSERT_TRUE(a.writer.OpenInPlace(wxString::FromUTF8(file), kHeaderBytes));
        a.writer.SetCount(3000);
        ASSERT_TRUE(IsNumberedEvent(reader.At(2999), 2999));

        // Number of events left before the append. An append goes on after all 3000 and gets index
        // 3000, while Clear leaves none and the new event gets index 0.
        const std::uint32_t kept = c.clear ? 0 : 3000;
        if (c.clear)
            a.writer.Clear();
        a.writer.Append(NumberedEvent(kept));
        EXPECT_FALSE(a.writer.IsInPlace());
        ASSERT_EQ(reader.Count(), kept + 1);
        // With 3000 kept events the step is 1 + 428 = 429, so the samples end at 2574 and the new
        // event needs its own check below. With none kept only index 0 is read.
        for (std::uint32_t i = 0; i <= kept; i += 1 + kept / 7)
            EXPECT_TRUE(IsNumberedEvent(reader.At(i), i)) << i;
        EXPECT_TRUE(IsNumberedEvent(reader.At(kept), kept));
        EXPECT_EQ(reader.ItemFileName().utf8_string(), a.own);
        EXPECT_EQ(reader.ItemOffset(), 0u);
        // Compared inside EXPECT_TRUE so that a failure does not print both files, about 75000
        // bytes each.
        EXPECT_TRUE(Contents(file) == original) << "the file shown is never written";
    }
}

TEST(SharedArrayInPlaceTest, AReaderFindsTheFileShownAfterItsPathWasSavedOver)
{
    qvx::testsupport::TempFolder folder;
    const std::string file = folder.Write("shown.qvxlog", RecordBytes(1000));
    Arrays a(folder);
    ASSERT_TRUE(a.writer.OpenInPlace(wxString::FromUTF8(file), kHeaderBytes));
    a.writer.SetCount(1000);
    // A save to the same name puts a new file there; the record shown is the old one.
    const std::string replacement = folder.Write("new.qvxlog", RecordBytes(10, 500));
    // The rename replaces the directory entry, while the old file lives on as long as the writer
    // has it mapped. A reader that simply opened the path would find ten events numbered from 500,
    // and the checks below would fail.
    ASSERT_EQ(std::rename(replacement.c_str(), file.c_str()), 0);

    SharedArray<LogEvent> reader(a.writer);
    ASSERT_TRUE(reader.Open());
    ASSERT_EQ(reader.Count(), 1000u);
    EXPECT_TRUE(IsNumberedEvent(reader.At(0), 0));
    EXPECT_TRUE(IsNumberedEvent(reader.At(999), 999));
}

TEST(SharedArrayInPlaceTest, AFileCutUnderTheMappingEndsTheRecordWithWhatIsLeft)
{
    qvx::testsupport::TempFolder folder;
    constexpr std::uint32_t kEvents = 150000;
    const std::string file = folder.Write("shown.qvxlog", RecordBytes(kEvents));
    // Reading a mapped page behind the end of a file raises SIGBUS. In a child process an
    // unhandled signal becomes a failed check and does not end the whole test program. The child
    // leaves only through _exit, which runs no destructors, so its copy of the folder object is
    // not destroyed while the parent still uses it. The exit code tells which step failed.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        try {
            Arrays a(folder);
            if (!a.writer.OpenInPlace(wxString::FromUTF8(file), kHeaderBytes) || !a.writer.SetCount(kEvents))
                _exit(2);
            SharedArray<LogEvent> reader(a.writer);
            if (!reader.Open())
                _exit(3);
            // Volatile keeps the compiler from dropping reads whose result is not used.
            volatile std::uint64_t sum = 0;
            for (std::uint32_t i = 0; i < kEvents; ++i) // every page taken in before the cut
                sum = sum + reader.At(i)->Timestamp();
            // Leaves the header and exactly 100 whole events, 3072 + 2400 = 5472 bytes.
            if (truncate(file.c_str(), static_cast<off_t>(kHeaderBytes + 100 * sizeof(LogEvent))) != 0)
                _exit(4);
            // Reads behind the cut may throw std::out_of_range. What they must not do is kill the
            // child.
            try {
                for (std::uint32_t i = kEvents - 1; i > 0; i -= 997) // pages gone with the end
                    sum = sum + reader.At(i)->Timestamp();
            } catch (const std::out_of_range&) {
            }
            reader.HasNewItems();
            if (!a.writer.CheckShrink() || a.writer.Count() != 100)
                _exit(5);
            if (!reader.HasShrunk() || reader.Count() != 100 || !IsNumberedEvent(reader.At(99), 99))
                _exit(6);
            try {
                reader.At(100);
                // Reached only if At(100) did not throw; _exit does not pass through the catch
                // below.
                _exit(7);
            } catch (const std::out_of_range&) {
            }
            _exit(0);
        } catch (const std::exception&) {
            _exit(8);
        }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Checked before the exit code, which has a meaning only if the child ended by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(SharedArrayInPlaceTest, AFileWithoutWholeEventsBehindTheOffsetIsNotShown)
{
    qvx::testsupport::TempFolder folder;
    Arrays a(folder);
    // One event in the own record gives the checks at the end something to find unchanged.
    a.writer.Append(NumberedEvent(0));
    // The four bytes of "part" are less than an event, so there is nothing to show and the answer
    // is false. A missing file and a folder are errors instead and throw.
    const std::string headerOnly = folder.Write("empty.qvxlog", RecordBytes(0) + "part");
    EXPECT_FALSE(a.writer.OpenInPlace(wxString::FromUTF8(headerOnly), kHeaderBytes));
    EXPECT_THROW(a.writer.OpenInPlace(wxString::FromUTF8(folder.File("missing.qvxlog")), kHeaderBytes),
                 SharedException);
    EXPECT_THROW(a.writer.OpenInPlace(wxString::FromUTF8(folder.Path()), kHeaderBytes), SharedException);
    EXPECT_FALSE(a.writer.IsInPlace());
    ASSERT_EQ(a.writer.Count(), 1u) << "nothing changed";
    EXPECT_TRUE(IsNumberedEvent(a.writer.At(0), 0));
}

TEST(KernelCopyTest, TheKernelsCopyAndTheFallbackCopyTheSameBytes)
{
    qvx::testsupport::TempFolder folder;
    std::string bytes(3 << 20, '\0');
    // The product repeats every 256 bytes, so alone it would make all 4096-byte blocks alike. The
    // added block number makes neighbouring blocks differ, and a block copied to the wrong place
    // is noticed.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    const int in = open(folder.Write("in", bytes).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(in, 0);
    struct Case {
        const char* name;
        int out;
    };
    // A file beside it (the kernel's copy), and one in memory (another file
    // system, which the kernel's copy refuses).
    const Case cases[] = {
        {"same file system", open(folder.File("out").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)},
        {"memory file", memfd_create("out", MFD_CLOEXEC)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(c.out, 0);
        // Starts at byte 5 and asks for the full size, five bytes more than are left. Reaching the
        // end of the source is no error: 3145728 - 5 = 3145723 bytes are reported and the error
        // stays 0.
        const qvx::common::KernelCopyResult copied = qvx::common::CopyFileBytes(in, 5, c.out, 3072, bytes.size());
        EXPECT_EQ(copied.error, 0);
        EXPECT_EQ(copied.bytes, bytes.size() - 5) << "stops at the end of the source";
        std::string back(bytes.size() - 5, '\0');
        // Read back from 3072, the offset in the target where the copy was told to begin.
        ASSERT_EQ(pread(c.out, back.data(), back.size(), 3072), static_cast<ssize_t>(back.size()));
        EXPECT_TRUE(back == bytes.substr(5));
        close(c.out);
    }
    close(in);
}

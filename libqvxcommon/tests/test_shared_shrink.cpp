#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string>

using qvx::common::LogEvent;
using namespace qvx::ipc;
using qvx::testsupport::IsNumberedEvent;
using qvx::testsupport::NumberedEvent;

// A record file cut short under its mappings (by another program of the user,
// or a full disk's clean-up): the writer and its readers end the record with
// what is left, and neither process dies of a bus error.

namespace {

constexpr std::uint32_t kItems = 200000;
constexpr std::uint32_t kRecorded = 150000;
constexpr off_t kCutTo = 3072; // the size of a record header: 128 events are left

enum class Who { Reader, Writer, ReaderWithoutNotice };

// Runs in a child: 0 when the array ended its record as it should; another
// code names the step that went wrong; a bus error kills the child.
int CutUnder(const std::string& path, Who who)
{
    try {
        SharedArray<LogEvent> writer(wxString::FromUTF8(path), kSharedWriter);
        writer.SetWindowItems(65536);
        if (!writer.Create(kItems) || !writer.Open())
            return 2;
        for (std::uint32_t n = 0; n < kRecorded; ++n)
            writer.Append(NumberedEvent(n));
        SharedArray<LogEvent> reader(writer);
        reader.SetWindowItems(65536);
        if (!reader.Open())
            return 3;
        volatile std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < kRecorded; ++i) // every page taken in before the cut
            sum = sum + reader.At(i)->Timestamp();
        if (truncate(path.c_str(), kCutTo) != 0)
            return 4;

        if (who == Who::Writer) {
            std::uint32_t n = kRecorded;
            while (n < kItems && writer.CanAppend())
                writer.Append(NumberedEvent(n++));
            if (n == kItems)
                return 10; // wrote on to the file's old end
            if (!writer.HasShrunk() || writer.Count() != 128 || reader.Count() != 128)
                return 11;
            if (!IsNumberedEvent(writer.At(127), 127))
                return 12;
            return 0;
        }
        // A view that polls first stops at the new end; one that reads on
        // through pages it had taken in before the cut gets nothing useful
        // there (those events are lost), but lives, and its next poll ends it.
        if (who == Who::Reader && !reader.HasNewItems())
            return 20;
        try {
            for (std::uint32_t i = kRecorded - 1; i > 0; i -= 997)
                sum = sum + reader.At(i)->Timestamp();
        } catch (const std::out_of_range&) {
        }
        if (who == Who::ReaderWithoutNotice && !reader.HasNewItems())
            return 21;
        if (!reader.HasShrunk() || reader.Count() != 128 || reader.Capacity() != 128)
            return 22;
        if (!IsNumberedEvent(reader.At(127), 127))
            return 23;
        try {
            reader.At(128);
            return 24;
        } catch (const std::out_of_range&) {
        }
        return 0;
    } catch (const std::exception&) {
        return 30;
    }
}

int ExitOf(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return -1;
    if (WIFSIGNALED(status))
        return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

} // namespace

TEST(SharedArrayShrinkTest, ACutFileEndsTheRecordOfTheWriterAndItsReaders)
{
    const struct {
        Who who;
        const char* name;
    } cases[] = {
        {Who::Reader, "a reader that polls"},
        {Who::ReaderWithoutNotice, "a reader that reads on"},
        {Who::Writer, "the writer"},
    };
    for (const auto& c : cases) {
        qvx::testsupport::TempFolder folder;
        const std::string path = folder.File("record");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            _exit(CutUnder(path, c.who));
        EXPECT_EQ(ExitOf(child), 0) << c.name << " (1000 + " << SIGBUS << ": killed by a bus error)";
        shm_unlink(("/" + CountObjectName(wxString::FromUTF8(path)).utf8_string()).c_str());
    }
}

TEST(SharedArrayShrinkTest, ABusErrorOutsideTheRecordStillEndsTheProcess)
{
    qvx::testsupport::TempFolder folder;
    const std::string record = folder.File("record");
    const std::string other = folder.File("other");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SharedArray<LogEvent> writer(wxString::FromUTF8(record), kSharedWriter);
        if (!writer.Create(1000) || !writer.Open())
            _exit(2);
        writer.Append(NumberedEvent(0)); // the guard is in place
        const int fd = open(other.c_str(), O_RDWR | O_CREAT, 0600);
        if (fd < 0 || ftruncate(fd, 65536) != 0)
            _exit(3);
        auto* bytes = static_cast<volatile char*>(mmap(nullptr, 65536, PROT_READ, MAP_SHARED, fd, 0));
        if (bytes == MAP_FAILED || ftruncate(fd, 0) != 0)
            _exit(4);
        const char c = bytes[8192]; // a fault that is none of the record's
        _exit(c == 0 ? 0 : 5);
    }
    const int code = ExitOf(child);
    EXPECT_NE(code, 0) << "the guard swallowed a bus error of another mapping";
    EXPECT_NE(code, 5);
    shm_unlink(("/" + CountObjectName(wxString::FromUTF8(record)).utf8_string()).c_str());
}

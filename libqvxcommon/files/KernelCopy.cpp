/*
 * Copies a byte range between two descriptors, by the kernel where it agrees and through a buffer
 * where it does not. CopyFileBytes and CopyByReading share one KernelCopyResult, whose byte count
 * is both the progress and the offset of the next step. A switch between the two therefore
 * continues where the first stopped.
 */
#include "libqvxcommon/files/KernelCopy.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace qvx::common {

namespace {

// One call copies at most this much, so a copy of gigabytes can be watched
// and a signal is answered between the calls.
constexpr std::uint64_t kStepBytes = 64u << 20;
// Upper limit of 1 MiB; a smaller copy allocates only its own size.
constexpr std::size_t kFallbackBuffer = 1u << 20;

// The kernel will not do this copy here: another way is needed.
bool Refused(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
        error == EBADF || error == ETXTBSY;
}

bool CopyByReading(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset, std::uint64_t bytes,
                   KernelCopyResult& result)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(bytes, kFallbackBuffer)));
    while (result.bytes < bytes) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bytes - result.bytes, buffer.size()));
        // pread and pwrite take their offset as an argument, which leaves the descriptors'
        // positions alone.
        const ssize_t got = pread(in, buffer.data(), want, static_cast<off_t>(inOffset + result.bytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.error = errno;
            return false;
        }
        if (got == 0)
            return true; // the end of the source
        std::size_t put = 0;
        // pwrite may take fewer bytes than offered, so the rest of the buffer is offered again
        // from put on.
        while (put < static_cast<std::size_t>(got)) {
            const ssize_t n = pwrite(out, buffer.data() + put, static_cast<std::size_t>(got) - put,
                                     static_cast<off_t>(outOffset + result.bytes + put));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes is reported as a full disk; repeating it could loop forever.
            if (n <= 0) {
                result.error = n < 0 ? errno : ENOSPC;
                // Counts the part of this buffer that was written, so bytes stays exact on failure
                // as well.
                result.bytes += put;
                return false;
            }
            put += static_cast<std::size_t>(n);
        }
        result.bytes += put;
    }
    return true;
}

} // namespace

KernelCopyResult CopyFileBytes(int in, std::uint64_t inOffset, int out, std::uint64_t outOffset,
                               std::uint64_t bytes)
{
    KernelCopyResult result;
    while (result.bytes < bytes) {
        // The kernel advances these two copies instead of the descriptors' positions. They are
        // worked out anew from result.bytes, since a call may copy less than step. 200 MiB take at
        // least four calls: three of 64 MiB and one of 8.
        loff_t from = static_cast<loff_t>(inOffset + result.bytes);
        loff_t to = static_cast<loff_t>(outOffset + result.bytes);
        const std::size_t step = static_cast<std::size_t>(std::min(bytes - result.bytes, kStepBytes));
        const ssize_t n = copy_file_range(in, &from, out, &to, step, 0);
        if (n > 0) {
            result.bytes += static_cast<std::uint64_t>(n);
            result.byKernel = true;
            continue;
        }
        if (n == 0)
            return result; // the end of the source
        if (errno == EINTR)
            continue;
        if (!Refused(errno)) {
            result.error = errno;
            return result;
        }
        // Resumes at result.bytes; byKernel stays true if earlier calls had already copied
        // something.
        CopyByReading(in, inOffset, out, outOffset, bytes, result);
        return result;
    }
    return result;
}

} // namespace qvx::common

#include "libqvxcommon/ipc/SharedArrayBase.h"

#include "libqvxcommon/ipc/SharedException.h"
#include "libqvxcommon/ipc/SharedNames.h"
#include "libqvxcommon/ipc/SharedTypeBase.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace qvx::ipc {

namespace {

// Space is reserved this far ahead of the writer: small enough that a tmpfs
// holds little memory ahead, large enough that reserving is rare.
constexpr std::uint64_t kReserveChunkBytes = 32u << 20;

#ifdef MADV_POPULATE_READ
constexpr int kPopulateRead = MADV_POPULATE_READ;
constexpr int kPopulateWrite = MADV_POPULATE_WRITE;
#else
constexpr int kPopulateRead = 22; // Linux 5.14
constexpr int kPopulateWrite = 23;
#endif

const std::uint64_t kPageBytes = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));

// The count object; readers leave its name to the writer.
class CountObject : public SharedTypeBase {
public:
    CountObject(const wxString& name, int mode) : SharedTypeBase(name, mode)
    {
        if (mode != kSharedWriter)
            KeepNameOnRelease();
    }
};

std::string ErrorText(int error)
{
    return std::strerror(error);
}

} // namespace

struct SharedArrayImpl {
    int mode = kSharedReader;
    wxString path;
    std::string systemPath;
    int fd = -1;
    bool createdHere = false; // this instance made the file: it may delete it again
    std::uint32_t createdItems = 0;
    void* mapping = nullptr; // page-aligned start of the window's mapping
    std::size_t mappingBytes = 0;
    std::uint64_t mappingOffset = 0;
    std::unique_ptr<CountObject> count;
    std::uint64_t reservedBytes = 0;
    std::uint64_t fileBytes = 0;
    bool diskFull = false;
    std::uint32_t lastSeenCount = 0;
    std::uint32_t windowItems = SharedArrayBase::kDefaultWindowItems;

    bool Writer() const { return mode == kSharedWriter; }

    void Unmap()
    {
        if (mapping != nullptr) {
            if (Writer())
                msync(mapping, mappingBytes, MS_ASYNC);
            munmap(mapping, mappingBytes);
        }
        mapping = nullptr;
        mappingBytes = 0;
    }

    // The writer takes the reserved part of its window writable at once: a
    // shared file page faults on its first write, and faults are dear on
    // virtual machines.
    void PopulateWritable(std::uint64_t from, std::uint64_t to) const
    {
        if (mapping == nullptr)
            return;
        from = std::max(from, mappingOffset);
        to = std::min(to, mappingOffset + mappingBytes);
        from -= from % kPageBytes;
        if (from < to)
            madvise(static_cast<char*>(mapping) + (from - mappingOffset), static_cast<std::size_t>(to - from),
                    kPopulateWrite);
    }

    void CloseFile()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }

    // Opens the record file as it must be: ours, a plain file, and for a
    // writer not locked by another writer.
    void OpenFile(bool create)
    {
        int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
        flags |= Writer() ? O_RDWR : O_RDONLY;
        if (create)
            flags |= O_CREAT;
        const int handle = open(systemPath.c_str(), flags, 0600);
        if (handle < 0)
            throw SharedException(ErrorText(errno));
        struct stat info {};
        if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
            close(handle);
            throw SharedException("not a record file of this user");
        }
        if (Writer() && flock(handle, LOCK_EX | LOCK_NB) != 0) {
            close(handle);
            throw SharedException("the record file is in use by another writer");
        }
        if (Writer() && (info.st_mode & 07777) != 0600)
            fchmod(handle, 0600);
        fd = handle;
        fileBytes = static_cast<std::uint64_t>(info.st_size);
    }

    bool Allocate(std::uint64_t from, std::uint64_t to)
    {
        const off_t offset = static_cast<off_t>(from);
        const off_t length = static_cast<off_t>(to - from);
        if (fallocate(fd, 0, offset, length) == 0)
            return true;
        if (errno == EOPNOTSUPP || errno == ENOSYS)
            return posix_fallocate(fd, offset, length) == 0;
        return false;
    }

    // Reserves disk space so that the first `bytes` of the file may be written:
    // a chunk ahead when there is room, else just what is asked for.
    bool Reserve(std::uint64_t bytes)
    {
        if (reservedBytes >= bytes)
            return true;
        const std::uint64_t chunkEnd = std::min(fileBytes, reservedBytes + kReserveChunkBytes);
        if (chunkEnd >= bytes && Allocate(reservedBytes, chunkEnd)) {
            reservedBytes = chunkEnd;
            diskFull = false;
            return true;
        }
        const std::uint64_t needed = std::min(fileBytes, (bytes + kPageBytes - 1) / kPageBytes * kPageBytes);
        if (needed >= bytes && Allocate(reservedBytes, needed)) {
            reservedBytes = needed;
            diskFull = false;
            return true;
        }
        diskFull = true;
        return false;
    }
};

SharedArrayBase::SharedArrayBase(const wxString& path, int mode) : impl(std::make_unique<SharedArrayImpl>())
{
    impl->path = path;
    impl->systemPath = path.utf8_string();
    impl->mode = mode;
}

SharedArrayBase::~SharedArrayBase()
{
    impl->Unmap();
    impl->count.reset(); // a writer's count object takes its name with it
    impl->CloseFile(); // and the file's lock
}

bool SharedArrayBase::Create(std::uint32_t items, std::uint32_t itemSize)
{
    if (!impl->Writer() || items == 0 || itemSize == 0)
        return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(items) * itemSize;
    if (bytes > kMaxFileBytes)
        return false;
    impl->Unmap();
    impl->count.reset();
    impl->CloseFile();
    try {
        impl->OpenFile(true);
    } catch (const SharedException&) {
        throw SharedException("Cannot create memory mapped file");
    }
    // Sparse: space is reserved while recording, never all at once.
    if (ftruncate(impl->fd, 0) != 0 || ftruncate(impl->fd, static_cast<off_t>(bytes)) != 0) {
        impl->CloseFile();
        throw SharedException("Cannot create memory mapped file");
    }
    impl->fileBytes = bytes;
    impl->reservedBytes = 0;
    impl->diskFull = false;
    impl->createdHere = true;
    impl->createdItems = items;
    return true;
}

bool SharedArrayBase::Open(std::uint32_t itemSize)
{
    std::uint64_t items = impl->createdItems;
    try {
        impl->Unmap();
        impl->count.reset();
        countAddress = nullptr;
        windowAddress = nullptr;
        capacity = windowLength = windowFirst = windowEnd = writeSpan = 0;
        if (itemSize == 0)
            throw SharedException("no item size");
        if (impl->fd < 0)
            impl->OpenFile(false);
        if (items == 0)
            items = std::min(impl->fileBytes, kMaxFileBytes) / itemSize;
        if (items == 0)
            throw SharedException("the record file holds no items");
        itemBytes = itemSize;
        capacity = static_cast<std::uint32_t>(items);
        windowLength = std::min(capacity, impl->windowItems);

        impl->count = std::make_unique<CountObject>(CountObjectName(impl->path), impl->mode);
        impl->count->Open(sizeof(std::uint32_t));
        countAddress = static_cast<std::uint32_t*>(impl->count->GetAddress());
        if (impl->Writer())
            StoreCount(0);

        MoveWindow(0);
        impl->lastSeenCount = 0;
    } catch (const std::exception& e) {
        impl->Unmap();
        impl->count.reset();
        countAddress = nullptr;
        windowAddress = nullptr;
        capacity = windowLength = windowFirst = windowEnd = writeSpan = 0;
        const bool deleteFile = impl->Writer() && impl->createdHere;
        impl->CloseFile();
        if (deleteFile) {
            unlink(impl->systemPath.c_str());
            impl->createdHere = false;
            impl->createdItems = 0;
        }
        throw SharedException("Cannot open memory mapped file (items:" + std::to_string(items) +
                              " size:" + std::to_string(itemSize) + ")\n" + e.what());
    }
    return true;
}

void SharedArrayBase::MoveWindow(std::uint32_t first)
{
    if (first >= capacity)
        return;
    impl->Unmap();
    windowAddress = nullptr;
    windowFirst = windowEnd = writeSpan = 0;

    const std::uint32_t length = std::min(windowLength, capacity - first);
    // 64-bit offsets: a file of up to 4 GiB has items beyond every 32-bit byte offset.
    const std::uint64_t offset = static_cast<std::uint64_t>(first) * itemBytes;
    const std::uint64_t aligned = offset - offset % kPageBytes;
    const std::size_t bytes =
        static_cast<std::size_t>(offset - aligned + static_cast<std::uint64_t>(length) * itemBytes);
    const int protection = impl->Writer() ? PROT_READ | PROT_WRITE : PROT_READ;
    void* mapping = mmap(nullptr, bytes, protection, MAP_SHARED, impl->fd, static_cast<off_t>(aligned));
    if (mapping == MAP_FAILED)
        throw SharedException("Cannot map the record file: " + ErrorText(errno));
    // A reader takes the recorded part of the window in one go instead of a
    // fault per page; never the tail beyond the count, which on a tmpfs would
    // take memory for nothing.
    const std::uint32_t recorded = std::min(LoadCount(), first + length);
    if (!impl->Writer() && recorded > first) {
        const std::size_t recordedBytes =
            static_cast<std::size_t>(offset - aligned + static_cast<std::uint64_t>(recorded - first) * itemBytes);
        madvise(mapping, recordedBytes, kPopulateRead); // a hint: failure costs only speed
    }
    impl->mappingOffset = aligned;
    impl->mapping = mapping;
    impl->mappingBytes = bytes;
    if (impl->Writer())
        impl->PopulateWritable(0, impl->reservedBytes);
    windowAddress = static_cast<unsigned char*>(mapping) + (offset - aligned);
    windowFirst = first;
    windowEnd = first + length;
    UpdateWriteSpan();
}

void SharedArrayBase::MoveWindowAround(std::uint32_t i)
{
    const std::uint32_t half = windowLength / 2;
    MoveWindow(i > half ? i - half : 0);
}

void SharedArrayBase::UpdateWriteSpan()
{
    writeSpan = 0;
    if (!impl->Writer() || windowAddress == nullptr)
        return;
    const std::uint64_t reservedItems = impl->reservedBytes / itemBytes;
    const std::uint64_t limit = std::min<std::uint64_t>(windowEnd, reservedItems);
    writeSpan = limit > windowFirst ? static_cast<std::uint32_t>(limit - windowFirst) : 0;
}

bool SharedArrayBase::PrepareWrite(std::uint32_t i)
{
    if (!impl->Writer() || i >= capacity || impl->fd < 0)
        return false;
    const std::uint64_t reservedBefore = impl->reservedBytes;
    if (!impl->Reserve((static_cast<std::uint64_t>(i) + 1) * itemBytes))
        return false;
    if (i < windowFirst || i >= windowEnd || windowAddress == nullptr)
        MoveWindow(i);
    else if (impl->reservedBytes > reservedBefore)
        impl->PopulateWritable(reservedBefore, impl->reservedBytes);
    UpdateWriteSpan();
    return i - windowFirst < writeSpan;
}

void SharedArrayBase::Clear()
{
    if (impl->Writer() && countAddress != nullptr)
        StoreCount(0);
    if (capacity > 0)
        MoveWindow(0);
}

std::uint32_t SharedArrayBase::Count() const
{
    return LoadCount();
}

std::uint32_t SharedArrayBase::Capacity() const
{
    return capacity;
}

bool SharedArrayBase::HasNewItems()
{
    const std::uint32_t now = LoadCount();
    const bool changed = now != impl->lastSeenCount;
    impl->lastSeenCount = now;
    return changed;
}

void SharedArrayBase::SetWindowItems(std::uint32_t items)
{
    impl->windowItems = std::max<std::uint32_t>(items, 1);
}

bool SharedArrayBase::SetCount(std::uint32_t count)
{
    if (!impl->Writer() || countAddress == nullptr)
        return false;
    StoreCount(count);
    return true;
}

const wxString& SharedArrayBase::GetFileName() const
{
    return impl->path;
}

bool SharedArrayBase::IsWriter() const
{
    return impl->Writer();
}

bool SharedArrayBase::IsDiskFull() const
{
    return impl->diskFull;
}

} // namespace qvx::ipc

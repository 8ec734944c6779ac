#include "libqvxcommon/ipc/SharedArrayBase.h"

#include "libqvxcommon/files/KernelCopy.h"
#include "libqvxcommon/ipc/ChunkPreparer.h"
#include "libqvxcommon/ipc/MappingFaultGuard.h"
#include "libqvxcommon/ipc/PageAdvice.h"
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
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sched.h>
#include <string>
#include <vector>

namespace qvx::ipc {

namespace {

// When the thread ahead of the writer has fallen behind, the writer reserves
// this much itself: small enough that a tmpfs holds little memory ahead,
// large enough that reserving is rare.
constexpr std::uint64_t kReserveChunkBytes = ChunkPreparer::kChunkBytes;

const std::uint64_t kPageBytes = PageBytes();

const std::atomic<bool> kNeverFaulted{false};

// A reader takes in its window's pages in blocks (a hint to the kernel: one
// call instead of a fault per page). A jump takes its block only, enough for
// a page of rows; a walk on from a block taken in takes a megabyte ahead.
constexpr std::uint64_t kBlockBytes = 16u << 10;
constexpr std::uint32_t kWalkBlocks = 64;

std::string ErrorText(int error)
{
    return std::strerror(error);
}

// A reader that finds the writer changing the place waits this many turns
// for it (a change is a few stores) before it gives up until the next look.
constexpr int kPlaceReadTries = 1000;

// The items of a file of `fileBytes` behind `itemOffset`, within the 4 GiB of items.
std::uint64_t ItemsBehind(std::uint64_t fileBytes, std::uint64_t itemOffset, std::uint32_t itemBytes)
{
    if (itemBytes == 0 || fileBytes <= itemOffset)
        return 0;
    return std::min(fileBytes - itemOffset, SharedArrayBase::kMaxFileBytes) / itemBytes;
}

} // namespace

struct SharedArrayImpl {
    int mode = kSharedReader;
    wxString path;
    std::string systemPath;
    // The file the items are mapped from: the own one, or the one in place.
    int fd = -1;
    // Writer in place: its own file (and its lock) while fd is the one in place.
    int ownFd = -1;
    std::uint64_t ownFileBytes = 0;
    // Byte offset of item 0 in fd's file.
    std::uint64_t itemOffset = 0;
    // The file in place (empty: the own file).
    wxString placePath;
    bool createdHere = false; // this instance made the file: it may delete it again
    std::uint32_t createdItems = 0;
    void* mapping = nullptr; // page-aligned start of the window's mapping
    std::size_t mappingBytes = 0;
    std::uint64_t mappingOffset = 0;
    // The count object: the writer creates it, so its name goes with the writer.
    std::unique_ptr<SharedTypeBase> count;
    std::uint64_t reservedBytes = 0;
    std::uint64_t fileBytes = 0;
    bool diskFull = false;
    // The file is shorter than this instance had it: the record ends at what is left.
    bool shrunk = false;
    // Readies the chunks ahead of a writer (writers only, while open).
    std::unique_ptr<ChunkPreparer> preparer;
    // The window's slot in the bus-error guard.
    int guardSlot = -1;
    // A writer's window belongs to the thread ahead, which takes it down off the writer's path.
    bool mappingHandedOver = false;
    std::uint32_t ownReservations = 0;
    std::uint32_t ownWindowMaps = 0;
    std::uint32_t lastSeenCount = 0;
    std::uint32_t windowItems = SharedArrayBase::kDefaultWindowItems;
    // A reader's blocks of the window whose pages are taken in, a bit each.
    std::vector<std::uint64_t> takenBlocks;

    bool Writer() const { return mode == kSharedWriter; }
    // The mapping may be written: a writer in its own file.
    bool DataWritable() const { return Writer() && ownFd < 0; }

    void ReleaseGuard()
    {
        MappingFaultGuard::Release(guardSlot);
        guardSlot = -1;
    }

    void Unmap()
    {
        if (mapping != nullptr) {
            ReleaseGuard();
            if (mappingHandedOver)
                preparer->SetWriterWindow({}, 0, 0);
            else
                munmap(mapping, mappingBytes);
        }
        mapping = nullptr;
        mappingBytes = 0;
        mappingHandedOver = false;
    }

    // The file's size now; what it was made or opened with when it cannot be read.
    std::uint64_t CurrentFileBytes() const
    {
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0)
            return fileBytes;
        return static_cast<std::uint64_t>(info.st_size);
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
        if (ownFd >= 0)
            close(ownFd);
        ownFd = -1;
        itemOffset = 0;
        placePath.clear();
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

    bool Allocate(std::uint64_t from, std::uint64_t to) { return ReserveFileRange(fd, from, to); }

    // Writer in place: the file in place is closed, the own one maps again.
    void BackToOwnFile()
    {
        if (ownFd < 0)
            return;
        Unmap();
        if (fd >= 0)
            close(fd);
        fd = ownFd;
        ownFd = -1;
        fileBytes = ownFileBytes;
        itemOffset = 0;
        placePath.clear();
        shrunk = false;
    }

    // Reserves disk space so that the first `bytes` of the file may be written,
    // from what the thread ahead has readied, chunk by chunk; when it is
    // behind, a chunk ahead here when there is room, else just what is asked
    // for. `byThread` tells whose it was: the thread's pages are taken in.
    bool Reserve(std::uint64_t bytes, bool& byThread)
    {
        byThread = false;
        if (reservedBytes >= bytes)
            return true;
        if (preparer) {
            preparer->WriterAt(bytes);
            const std::uint64_t ready = preparer->Ready();
            if (ready >= bytes) {
                const std::uint64_t chunkEnd =
                    (bytes + kReserveChunkBytes - 1) / kReserveChunkBytes * kReserveChunkBytes;
                reservedBytes = std::max(reservedBytes, std::min(ready, chunkEnd));
                diskFull = false;
                byThread = true;
                return true;
            }
        }
        if (CurrentFileBytes() < fileBytes) {
            shrunk = true;
            return false;
        }
        ++ownReservations;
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

SharedArrayBase::SharedArrayBase(const wxString& path, int mode) : impl_(std::make_unique<SharedArrayImpl>())
{
    impl_->path = path;
    impl_->systemPath = path.utf8_string();
    impl_->mode = mode;
}

SharedArrayBase::~SharedArrayBase()
{
    impl_->Unmap();
    impl_->preparer.reset(); // before the file it works on is closed
    impl_->count.reset(); // a writer's count object takes its name with it
    impl_->CloseFile(); // and the file's lock
}

bool SharedArrayBase::Create(std::uint32_t items, std::uint32_t itemSize)
{
    if (!impl_->Writer() || items == 0 || itemSize == 0)
        return false;
    const std::uint64_t bytes = static_cast<std::uint64_t>(items) * itemSize;
    if (bytes > kMaxFileBytes)
        return false;
    impl_->Unmap();
    impl_->preparer.reset();
    impl_->CloseFile();
    inPlace_ = false;
    try {
        impl_->OpenFile(true);
    } catch (const SharedException&) {
        throw SharedException("Cannot create memory mapped file");
    }
    // Sparse: space is reserved while recording, never all at once.
    if (ftruncate(impl_->fd, 0) != 0 || ftruncate(impl_->fd, static_cast<off_t>(bytes)) != 0) {
        impl_->CloseFile();
        throw SharedException("Cannot create memory mapped file");
    }
    impl_->fileBytes = bytes;
    impl_->reservedBytes = 0;
    impl_->diskFull = false;
    impl_->shrunk = false;
    impl_->createdHere = true;
    impl_->createdItems = items;
    return true;
}

bool SharedArrayBase::Open(std::uint32_t itemSize)
{
    std::uint64_t items = impl_->createdItems;
    try {
        impl_->Unmap();
        countAddress_ = nullptr;
        windowAddress_ = nullptr;
        capacity_ = windowLength_ = windowFirst_ = windowEnd_ = readyFirst_ = readyEnd_ = writeSpan_ = 0;
        if (itemSize == 0)
            throw SharedException("no item size");
        if (inPlace_) {
            impl_->BackToOwnFile(); // opened again: the own file, as after Clear
            inPlace_ = false;
        }
        if (impl_->fd < 0)
            impl_->OpenFile(false);
        if (items == 0)
            items = std::min(impl_->fileBytes, kMaxFileBytes) / itemSize;
        if (items == 0)
            throw SharedException("the record file holds no items");
        itemBytes_ = itemSize;
        capacity_ = static_cast<std::uint32_t>(items);
        windowLength_ = std::min(capacity_, impl_->windowItems);

        // Opened again, never replaced: readers keep following this writer's count.
        if (!impl_->count)
            impl_->count = std::make_unique<SharedTypeBase>(CountObjectName(impl_->path), impl_->mode);
        header_ = nullptr;
        try {
            impl_->count->Open(sizeof(SharedArrayHeader));
            header_ = static_cast<SharedArrayHeader*>(impl_->count->GetAddress());
        } catch (const SharedException&) {
            if (impl_->Writer())
                throw;
            impl_->count->Open(sizeof(std::uint32_t)); // an older writer's bare count
        }
        countAddress_ = static_cast<std::uint32_t*>(impl_->count->GetAddress());
        if (impl_->Writer()) {
            // Holding the file's lock, the writer is the record's only one: a
            // count it finds was left by a writer that was killed, and it
            // goes with this one (readers that follow it keep following).
            impl_->count->TakeOverName();
            StoreCount(0);
            WriteItemPlace(*header_, ItemPlace{});
            sequence_ = HeaderSequence(*header_);
            if (!impl_->preparer)
                impl_->preparer = std::make_unique<ChunkPreparer>(impl_->fd, impl_->fileBytes);
            impl_->preparer->WriterAt(0); // the first chunks are ready before the first event comes
        } else if (header_ != nullptr) {
            ItemPlace place;
            std::uint32_t sequence = 0;
            int tries = 0;
            while (!ReadItemPlace(*header_, place, sequence)) {
                if (++tries == kPlaceReadTries)
                    throw SharedException("the writer does not say where the items lie");
                sched_yield();
            }
            if (!place.IsOwnFile() || place.itemOffset != 0)
                BindPlace(place);
            sequence_ = sequence;
        }

        MoveWindow(0);
        impl_->lastSeenCount = 0;
    } catch (const std::exception& e) {
        impl_->Unmap();
        impl_->preparer.reset();
        impl_->count.reset();
        countAddress_ = nullptr;
        header_ = nullptr;
        inPlace_ = false;
        windowAddress_ = nullptr;
        capacity_ = windowLength_ = windowFirst_ = windowEnd_ = readyFirst_ = readyEnd_ = writeSpan_ = 0;
        const bool deleteFile = impl_->Writer() && impl_->createdHere;
        impl_->CloseFile();
        if (deleteFile) {
            unlink(impl_->systemPath.c_str());
            impl_->createdHere = false;
            impl_->createdItems = 0;
        }
        throw SharedException("Cannot open memory mapped file (items:" + std::to_string(items) +
                              " size:" + std::to_string(itemSize) + ")\n" + e.what());
    }
    return true;
}

void SharedArrayBase::MoveWindow(std::uint32_t first)
{
    CheckShrink(); // a window is never mapped past what is left of the file
    if (first >= capacity_)
        return;
    const bool movingOn = windowAddress_ != nullptr && first == windowEnd_;
    const bool writable = impl_->DataWritable();
    // A writer's windows are mapped ahead and taken down by the thread ahead:
    // moving on into the next one is a swap of pointers on the writer's path.
    ChunkPreparer* const preparer = writable ? impl_->preparer.get() : nullptr;
    if (preparer != nullptr && impl_->mappingHandedOver)
        impl_->ReleaseGuard(); // the window stays mapped until the thread ahead takes it down
    else
        impl_->Unmap();
    faultMark_ = &kNeverFaulted;
    windowAddress_ = nullptr;
    windowFirst_ = windowEnd_ = readyFirst_ = readyEnd_ = writeSpan_ = 0;

    // The page-aligned file offset and the bytes of the window from item `from` on.
    const auto span = [this](std::uint32_t from, std::uint64_t& aligned) {
        const std::uint32_t items = std::min(windowLength_, capacity_ - from);
        // 64-bit offsets: a file of up to 4 GiB has items beyond every 32-bit byte offset.
        const std::uint64_t offset = impl_->itemOffset + static_cast<std::uint64_t>(from) * itemBytes_;
        aligned = offset - offset % kPageBytes;
        return static_cast<std::size_t>(offset - aligned + static_cast<std::uint64_t>(items) * itemBytes_);
    };
    const std::uint32_t length = std::min(windowLength_, capacity_ - first);
    const std::uint64_t offset = impl_->itemOffset + static_cast<std::uint64_t>(first) * itemBytes_;
    std::uint64_t aligned = 0;
    const std::size_t bytes = span(first, aligned);
    void* mapping = preparer != nullptr ? preparer->TakeNextWindow(aligned, bytes) : nullptr;
    if (mapping == nullptr) {
        const int protection = writable ? PROT_READ | PROT_WRITE : PROT_READ;
        mapping = mmap(nullptr, bytes, protection, MAP_SHARED, impl_->fd, static_cast<off_t>(aligned));
        if (mapping == MAP_FAILED) {
            const int error = errno;
            impl_->Unmap(); // and a writer's window before
            throw SharedException("Cannot map the record file: " + ErrorText(error));
        }
        if (preparer != nullptr && movingOn)
            ++impl_->ownWindowMaps;
        if (writable)
            madvise(mapping, bytes, MADV_RANDOM); // written, never read ahead: a hint
    }
    impl_->mappingOffset = aligned;
    impl_->mapping = mapping;
    impl_->mappingBytes = bytes;
    impl_->mappingHandedOver = preparer != nullptr;
    impl_->guardSlot = MappingFaultGuard::Guard(mapping, bytes);
    faultMark_ = impl_->guardSlot >= 0 ? &MappingFaultGuard::Mark(impl_->guardSlot) : &kNeverFaulted;
    if (preparer != nullptr) {
        // The old window goes there, the next one is mapped there, and the
        // ready pages of both are taken in there.
        const std::uint32_t next = first + length;
        std::uint64_t nextAligned = 0;
        const std::size_t nextBytes = next < capacity_ ? span(next, nextAligned) : 0;
        preparer->SetWriterWindow({mapping, aligned, bytes}, nextAligned, nextBytes);
    } else if (writable) {
        impl_->PopulateWritable(0, impl_->reservedBytes);
    }
    windowAddress_ = static_cast<unsigned char*>(mapping) + (offset - aligned);
    windowFirst_ = first;
    windowEnd_ = first + length;
    // The writer's window is taken in as it is reserved; a reader's block by block.
    std::fill(impl_->takenBlocks.begin(), impl_->takenBlocks.end(), 0);
    readyFirst_ = writable ? windowFirst_ : 0;
    readyEnd_ = writable ? windowEnd_ : 0;
    UpdateWriteSpan();
}

void SharedArrayBase::Reach(std::uint32_t i)
{
    if (i < windowFirst_ || i >= windowEnd_ || windowAddress_ == nullptr) {
        const std::uint32_t half = windowLength_ / 2;
        MoveWindow(i > half ? i - half : 0);
    }
    if (!impl_->DataWritable())
        TakeInAround(i);
}

void SharedArrayBase::TakeInAround(std::uint32_t i)
{
    std::vector<std::uint64_t>& taken = impl_->takenBlocks;
    const std::uint32_t blockItems = std::max<std::uint32_t>(1, static_cast<std::uint32_t>(kBlockBytes / itemBytes_));
    const std::uint32_t blocks = (windowEnd_ - windowFirst_ + blockItems - 1) / blockItems;
    if (taken.size() * 64 < blocks)
        taken.assign((blocks + 63) / 64, 0);
    const auto isTaken = [&taken](std::uint32_t k) { return (taken[k / 64] >> (k % 64) & 1) != 0; };

    const std::uint32_t k = (i - windowFirst_) / blockItems;
    std::uint32_t firstBlock = k;
    std::uint32_t endBlock = k + 1;
    if (!isTaken(k)) {
        // A walk on from pages taken in takes a long span ahead; a jump only its block.
        if (k > 0 && isTaken(k - 1))
            endBlock = std::min(blocks, k + kWalkBlocks);
        else if (k + 1 < blocks && isTaken(k + 1))
            firstBlock = k + 1 > kWalkBlocks ? k + 1 - kWalkBlocks : 0;
        // The pages about to be touched are checked against the file first.
        if (CheckShrink()) {
            readyFirst_ = readyEnd_ = 0;
            return;
        }
        const std::uint32_t count = std::min(LoadCount(), capacity_);
        const std::uint64_t first = windowFirst_ + std::uint64_t{firstBlock} * blockItems;
        // Never the tail beyond the count, which on a tmpfs would take memory for nothing;
        // a block the count does not cover yet is taken in again when it is reached again.
        const std::uint64_t end = std::min<std::uint64_t>(windowFirst_ + std::uint64_t{endBlock} * blockItems, count);
        if (end > first) {
            const std::uint64_t base = impl_->itemOffset - impl_->mappingOffset;
            const std::uint64_t from = (base + first * itemBytes_) / kPageBytes * kPageBytes;
            const std::uint64_t to = base + end * itemBytes_;
            // A hint: failure costs only speed, unless the pages are gone with the file's end.
            if (madvise(static_cast<char*>(impl_->mapping) + from, static_cast<std::size_t>(to - from),
                        kPopulateRead) != 0 &&
                errno == EFAULT && CheckShrink()) {
                readyFirst_ = readyEnd_ = 0;
                return;
            }
            for (std::uint32_t b = firstBlock;
                 b < endBlock && windowFirst_ + std::uint64_t{b + 1} * blockItems <= count; ++b)
                taken[b / 64] |= std::uint64_t{1} << (b % 64);
        }
    }
    // Ready is the whole run of blocks taken in around i, so a reader that
    // comes back to pages taken in before seldom passes here again.
    while (firstBlock > 0 && isTaken(firstBlock - 1))
        --firstBlock;
    while (endBlock < blocks && isTaken(endBlock))
        ++endBlock;
    readyFirst_ = windowFirst_ + firstBlock * blockItems;
    readyEnd_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(windowEnd_, windowFirst_ + std::uint64_t{endBlock} * blockItems));
}

std::uint32_t SharedArrayBase::ReadFromFile(std::uint32_t first, std::uint32_t n, void* out) const
{
    if (impl_->fd < 0 || itemBytes_ == 0)
        return 0;
    const std::size_t wanted = static_cast<std::size_t>(n) * itemBytes_;
    const std::uint64_t offset = impl_->itemOffset + static_cast<std::uint64_t>(first) * itemBytes_;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got =
            pread(impl_->fd, static_cast<char*>(out) + done, wanted - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::uint32_t>(done / itemBytes_);
}

void SharedArrayBase::UpdateWriteSpan()
{
    writeSpan_ = 0;
    if (!impl_->DataWritable() || windowAddress_ == nullptr)
        return;
    const std::uint64_t reservedItems = impl_->reservedBytes / itemBytes_;
    const std::uint64_t limit = std::min<std::uint64_t>(windowEnd_, reservedItems);
    writeSpan_ = limit > windowFirst_ ? static_cast<std::uint32_t>(limit - windowFirst_) : 0;
}

bool SharedArrayBase::PrepareWrite(std::uint32_t i)
{
    if (!impl_->DataWritable() || impl_->fd < 0 || CheckShrink() || i >= capacity_)
        return false;
    const std::uint64_t reservedBefore = impl_->reservedBytes;
    // Also over space reserved already (a record after a Clear): the pages behind go.
    if (impl_->preparer)
        impl_->preparer->WriterAt(static_cast<std::uint64_t>(i) * itemBytes_);
    bool byThread = false;
    if (!impl_->Reserve((static_cast<std::uint64_t>(i) + 1) * itemBytes_, byThread)) {
        CheckShrink();
        return false;
    }
    if (i < windowFirst_ || i >= windowEnd_ || windowAddress_ == nullptr)
        MoveWindow(i);
    else if (impl_->reservedBytes > reservedBefore && !byThread)
        impl_->PopulateWritable(reservedBefore, impl_->reservedBytes);
    if (impl_->shrunk)
        return false;
    UpdateWriteSpan();
    return i - windowFirst_ < writeSpan_;
}

void SharedArrayBase::Clear()
{
    if (impl_->Writer() && countAddress_ != nullptr)
        StoreCount(0);
    if (inPlace_)
        LeaveInPlace(0);
    // The record starts again at the file's start, over pages dropped behind the last one.
    if (impl_->DataWritable() && impl_->preparer)
        impl_->preparer->Restart();
    if (capacity_ > 0)
        MoveWindow(0);
}

std::uint32_t SharedArrayBase::Count() const
{
    const std::uint32_t count = LoadCount();
    // Each thread has its own instance: following the writer here changes only this one's view.
    if (PlaceChanged())
        const_cast<SharedArrayBase*>(this)->FollowPlace();
    return std::min(count, capacity_);
}

std::uint32_t SharedArrayBase::Capacity() const
{
    return capacity_;
}

bool SharedArrayBase::HasNewItems()
{
    if (PlaceChanged())
        FollowPlace();
    CheckShrink();
    const std::uint32_t now = Count();
    const bool changed = now != impl_->lastSeenCount;
    impl_->lastSeenCount = now;
    return changed;
}

void SharedArrayBase::SetWindowItems(std::uint32_t items)
{
    impl_->windowItems = std::max<std::uint32_t>(items, 1);
}

bool SharedArrayBase::SetCount(std::uint32_t count)
{
    if (!impl_->Writer() || countAddress_ == nullptr)
        return false;
    StoreCount(count);
    return true;
}

const wxString& SharedArrayBase::GetFileName() const
{
    return impl_->path;
}

bool SharedArrayBase::IsWriter() const
{
    return impl_->Writer();
}

bool SharedArrayBase::IsDiskFull() const
{
    return impl_->diskFull;
}

bool SharedArrayBase::HasShrunk() const
{
    return impl_->shrunk;
}

bool SharedArrayBase::WaitPrepared(std::uint32_t items)
{
    if (!impl_->preparer || itemBytes_ == 0)
        return false;
    return impl_->preparer->WaitReady(static_cast<std::uint64_t>(std::min(items, capacity_)) * itemBytes_);
}

std::uint32_t SharedArrayBase::OwnReservations() const
{
    return impl_->ownReservations;
}

std::uint32_t SharedArrayBase::OwnWindowMaps() const
{
    return impl_->ownWindowMaps;
}

bool SharedArrayBase::CheckShrink()
{
    if (impl_->shrunk)
        return true;
    if (itemBytes_ == 0 || impl_->fd < 0)
        return false;
    const bool faulted = MappingFaultGuard::Faulted(impl_->guardSlot);
    const std::uint64_t now = impl_->CurrentFileBytes();
    if (!faulted && now >= impl_->fileBytes)
        return false;
    // What is left of the file is the record now; a writer's count comes down
    // to it, so its readers stop there too.
    impl_->shrunk = true;
    capacity_ =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(capacity_, ItemsBehind(now, impl_->itemOffset, itemBytes_)));
    readyFirst_ = std::min(readyFirst_, capacity_);
    readyEnd_ = std::min(readyEnd_, capacity_);
    writeSpan_ = 0;
    if (impl_->Writer() && countAddress_ != nullptr && LoadCount() > capacity_)
        StoreCount(capacity_);
    return true;
}

void SharedArrayBase::ResetWindow()
{
    impl_->Unmap();
    faultMark_ = &kNeverFaulted;
    windowAddress_ = nullptr;
    windowLength_ = windowFirst_ = windowEnd_ = readyFirst_ = readyEnd_ = writeSpan_ = 0;
    std::fill(impl_->takenBlocks.begin(), impl_->takenBlocks.end(), 0);
}

void SharedArrayBase::BindPlace(const ItemPlace& place)
{
    ResetWindow();
    capacity_ = 0;
    int handle = -1;
    if (place.IsOwnFile()) {
        impl_->CloseFile();
        impl_->OpenFile(false);
    } else {
        // The writer's file in place: not ours perhaps (an example of the
        // installation), but the very file it names, or nothing.
        struct stat info {};
        const auto openIdentical = [&place, &info](const std::string& path, int flags) {
            const int opened = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
            if (opened >= 0 &&
                (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode) ||
                 static_cast<std::uint64_t>(info.st_dev) != place.device ||
                 static_cast<std::uint64_t>(info.st_ino) != place.inode)) {
                close(opened);
                return -1;
            }
            return opened;
        };
        handle = openIdentical(place.path, O_NOFOLLOW);
        if (handle < 0 && place.writerPid != 0 && place.writerFd >= 0)
            handle =
                openIdentical("/proc/" + std::to_string(place.writerPid) + "/fd/" + std::to_string(place.writerFd), 0);
        if (handle < 0)
            throw SharedException(place.path + ": not the record file the server shows");
        impl_->CloseFile();
        impl_->fd = handle;
        impl_->fileBytes = static_cast<std::uint64_t>(info.st_size);
        impl_->placePath = wxString::FromUTF8(place.path);
    }
    impl_->itemOffset = place.itemOffset;
    impl_->shrunk = false;
    capacity_ = static_cast<std::uint32_t>(ItemsBehind(impl_->fileBytes, impl_->itemOffset, itemBytes_));
    windowLength_ = std::min(capacity_, impl_->windowItems);
}

void SharedArrayBase::FollowPlace()
{
    if (header_ == nullptr || impl_->Writer())
        return;
    ItemPlace place;
    std::uint32_t sequence = 0;
    for (int tries = 0; !ReadItemPlace(*header_, place, sequence); ++tries) {
        if (tries == kPlaceReadTries) {
            ResetWindow();
            capacity_ = 0; // nothing to show until the writer is done
            return;
        }
        sched_yield();
    }
    sequence_ = sequence;
    try {
        BindPlace(place);
    } catch (const SharedException&) {
        ResetWindow();
        capacity_ = 0;
    }
}

bool SharedArrayBase::OpenInPlace(const wxString& path, std::uint64_t itemOffset)
{
    if (!impl_->Writer() || header_ == nullptr || itemBytes_ == 0)
        return false;
    const std::string systemPath = path.utf8_string();
    const int handle = open(systemPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        throw SharedException("Cannot open " + systemPath + ": " + ErrorText(errno));
    struct stat info {};
    char resolved[PATH_MAX];
    if (fstat(handle, &info) != 0 || !S_ISREG(info.st_mode) || realpath(systemPath.c_str(), resolved) == nullptr ||
        std::strlen(resolved) > SharedArrayHeader::kMaxPathBytes) {
        close(handle);
        throw SharedException("Cannot open " + systemPath + ": not a plain file");
    }
    const std::uint64_t items = ItemsBehind(static_cast<std::uint64_t>(info.st_size), itemOffset, itemBytes_);
    if (items == 0) {
        close(handle);
        return false;
    }
    // Readers see no item until the new place is theirs too.
    StoreCount(0);
    ResetWindow();
    if (inPlace_) {
        close(impl_->fd);
    } else {
        impl_->ownFd = impl_->fd;
        impl_->ownFileBytes = impl_->fileBytes;
    }
    impl_->fd = handle;
    impl_->fileBytes = static_cast<std::uint64_t>(info.st_size);
    impl_->itemOffset = itemOffset;
    impl_->placePath = wxString::FromUTF8(resolved);
    impl_->shrunk = false;
    inPlace_ = true;
    capacity_ = static_cast<std::uint32_t>(items);
    windowLength_ = std::min(capacity_, impl_->windowItems);
    impl_->lastSeenCount = 0;
    WriteItemPlace(*header_,
                   ItemPlace{itemOffset, static_cast<std::uint64_t>(info.st_dev),
                             static_cast<std::uint64_t>(info.st_ino), resolved, static_cast<std::uint32_t>(getpid()),
                             handle});
    sequence_ = HeaderSequence(*header_);
    try {
        MoveWindow(0);
    } catch (const SharedException&) {
        LeaveInPlace(0);
        throw;
    }
    return true;
}

bool SharedArrayBase::LeaveInPlace(std::uint32_t keep)
{
    if (!inPlace_)
        return true;
    keep = std::min(keep, Count());
    if (keep > impl_->createdItems)
        return false; // the own file cannot hold the record
    const std::uint64_t bytes = static_cast<std::uint64_t>(keep) * itemBytes_;
    if (bytes > 0) {
        const common::KernelCopyResult copied =
            common::CopyFileBytes(impl_->fd, impl_->itemOffset, impl_->ownFd, 0, bytes);
        if (copied.bytes < bytes) {
            impl_->diskFull = copied.error == ENOSPC || copied.error == EDQUOT;
            return false;
        }
    }
    // Readers stop at what the own file holds before they are sent there.
    StoreCount(std::min(LoadCount(), keep));
    impl_->BackToOwnFile();
    inPlace_ = false;
    ResetWindow();
    capacity_ = impl_->createdItems;
    windowLength_ = std::min(capacity_, impl_->windowItems);
    // The copied part is written, so it has its disk space.
    impl_->reservedBytes = std::max(impl_->reservedBytes, bytes);
    if (impl_->preparer)
        impl_->preparer->WriterAt(bytes);
    WriteItemPlace(*header_, ItemPlace{});
    sequence_ = HeaderSequence(*header_);
    StoreCount(keep);
    MoveWindow(keep < capacity_ ? keep : 0);
    return true;
}

wxString SharedArrayBase::ItemFileName() const
{
    return impl_->placePath.empty() ? impl_->path : impl_->placePath;
}

std::uint64_t SharedArrayBase::ItemOffset() const
{
    return impl_->itemOffset;
}

std::uint32_t SharedArrayBase::CopyItemsTo(int fd, std::uint64_t outOffset, std::uint32_t first, std::uint32_t n)
{
    const std::uint32_t count = LoadCount();
    if (PlaceChanged()) {
        errno = ESTALE;
        return 0; // a copy begun in one file does not go on in another
    }
    if (impl_->fd < 0 || itemBytes_ == 0 || first >= std::min(count, capacity_))
        return 0;
    n = std::min(n, std::min(count, capacity_) - first);
    const std::uint64_t bytes = static_cast<std::uint64_t>(n) * itemBytes_;
    const common::KernelCopyResult copied = common::CopyFileBytes(
        impl_->fd, impl_->itemOffset + static_cast<std::uint64_t>(first) * itemBytes_, fd, outOffset, bytes);
    if (copied.bytes < bytes && copied.error == 0)
        errno = ENODATA; // the file ended before the count: it shrank
    else if (copied.error != 0)
        errno = copied.error;
    return static_cast<std::uint32_t>(copied.bytes / itemBytes_);
}

} // namespace qvx::ipc

#include "libqvxcommon/ipc/SharedTypeBase.h"

#include "libqvxcommon/ipc/SharedException.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bip = boost::interprocess;

namespace qvx::ipc {

namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr const char* kOpenError = "Cannot open shared memory";

} // namespace

struct SharedTypeImpl {
    void* address = nullptr;
    int mode = kSharedReader;
    wxString name;
    std::string systemName; // the name's bytes as the system sees them
    bip::shared_memory_object object;
    bip::mapped_region region;
    bool keepName = false;
    bool mapped = false;
    dev_t device = 0;
    ino_t inode = 0;

    void Release()
    {
        region = bip::mapped_region();
        bip::shared_memory_object().swap(object);
        address = nullptr;
        if (mapped && !keepName)
            RemoveNameIfStillOurs();
        mapped = false;
    }

    // The name may meanwhile belong to a new object of another holder; only
    // the object this handle mapped is unlinked.
    void RemoveNameIfStillOurs() const
    {
        const std::string path = "/" + systemName;
        const int fd = shm_open(path.c_str(), O_RDONLY, 0);
        if (fd < 0)
            return;
        struct stat info {};
        const bool same = fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
        close(fd);
        if (same)
            bip::shared_memory_object::remove(systemName.c_str());
    }
};

SharedTypeBase::SharedTypeBase(const wxString& name, int mode) : impl(std::make_unique<SharedTypeImpl>())
{
    impl->name = name;
    impl->systemName = name.utf8_string();
    impl->mode = mode;
}

SharedTypeBase::~SharedTypeBase()
{
    impl->Release();
}

bool SharedTypeBase::Open(std::size_t size)
{
    impl->Release();
    const bool writer = IsWritable();
    try {
        if (impl->systemName.empty() || impl->systemName.find('/') != std::string::npos)
            throw SharedException(kOpenError);
        bip::shared_memory_object object;
        if (writer) {
            bip::permissions rights(kOwnerOnly);
            bip::shared_memory_object(bip::open_or_create, impl->systemName.c_str(), bip::read_write, rights)
                .swap(object);
        } else {
            bip::shared_memory_object(bip::open_only, impl->systemName.c_str(), bip::read_only).swap(object);
        }

        struct stat info {};
        const int fd = object.get_mapping_handle().handle;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            throw SharedException(kOpenError); // never adopt another user's object
        if (writer && (info.st_mode & 07777) != kOwnerOnly && fchmod(fd, kOwnerOnly) != 0)
            throw SharedException(kOpenError);
        if (static_cast<std::size_t>(info.st_size) < size) {
            if (!writer)
                throw SharedException(kOpenError);
            // Grow only: shrinking would pull pages from under other mappings.
            object.truncate(static_cast<bip::offset_t>(size));
        }

        bip::mapped_region region(object, writer ? bip::read_write : bip::read_only, 0, size);
        impl->object.swap(object);
        impl->region.swap(region);
        impl->address = impl->region.get_address();
        impl->device = info.st_dev;
        impl->inode = info.st_ino;
        impl->mapped = true;
    } catch (const bip::interprocess_exception&) {
        impl->Release();
        throw SharedException(kOpenError);
    } catch (...) {
        impl->Release();
        throw;
    }
    return true;
}

void* SharedTypeBase::GetAddress() const
{
    return impl->address;
}

const wxString& SharedTypeBase::GetName() const
{
    return impl->name;
}

int SharedTypeBase::GetMode() const
{
    return impl->mode;
}

bool SharedTypeBase::IsWritable() const
{
    return impl->mode == kSharedWriter;
}

void SharedTypeBase::KeepNameOnRelease()
{
    impl->keepName = true;
}

} // namespace qvx::ipc

#include "libqvxcommon/ipc/SharedTypeBase.h"

#include "libqvxcommon/ipc/SharedException.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bip = boost::interprocess;

namespace qvx::ipc {

namespace {

constexpr mode_t kOwnerOnly = 0600;
constexpr const char* kOpenError = "Cannot open shared memory";

// A name removed between the exclusive create and the open is tried again;
// past this many rounds the name is too busy to be of use.
constexpr int kCreateAttempts = 8;

struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

Identity IdentityOf(const struct stat& info)
{
    return Identity{info.st_dev, info.st_ino};
}

bool IsError(const bip::interprocess_exception& e, bip::error_code_t code)
{
    return e.get_error_code() == code;
}

} // namespace

struct SharedTypeImpl {
    void* address = nullptr;
    int mode = kSharedReader;
    wxString name;
    std::string systemName; // the name's bytes as the system sees them
    bip::shared_memory_object object;
    bip::mapped_region region;
    bool keepName = false;
    // The object this handle created: the only one whose name it may remove.
    bool created = false;
    Identity createdObject;

    void Unmap()
    {
        region = bip::mapped_region();
        bip::shared_memory_object().swap(object);
        address = nullptr;
    }

    // The name may meanwhile belong to a new object of another holder; only
    // the object this handle created is unlinked.
    void RemoveNameIfCreatedHere()
    {
        if (!created || keepName)
            return;
        created = false;
        const std::string path = "/" + systemName;
        const int fd = shm_open(path.c_str(), O_RDONLY, 0);
        if (fd < 0)
            return;
        struct stat info {};
        const bool same = fstat(fd, &info) == 0 && IdentityOf(info) == createdObject;
        close(fd);
        if (same)
            bip::shared_memory_object::remove(systemName.c_str());
    }

    // Creates the object exclusively, else opens the one that is there: an
    // open-or-create cannot tell which of the two happened.
    bool CreateOrOpen(bip::shared_memory_object& out)
    {
        for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
            try {
                bip::permissions rights(kOwnerOnly);
                bip::shared_memory_object(bip::create_only, systemName.c_str(), bip::read_write, rights).swap(out);
                return true;
            } catch (const bip::interprocess_exception& e) {
                if (!IsError(e, bip::already_exists_error))
                    throw;
            }
            try {
                bip::shared_memory_object(bip::open_only, systemName.c_str(), bip::read_write).swap(out);
                return false;
            } catch (const bip::interprocess_exception& e) {
                if (!IsError(e, bip::not_found_error))
                    throw;
            }
        }
        throw SharedException(kOpenError);
    }
};

SharedTypeBase::SharedTypeBase(const wxString& name, int mode) : impl_(std::make_unique<SharedTypeImpl>())
{
    impl_->name = name;
    impl_->systemName = name.utf8_string();
    impl_->mode = mode;
}

SharedTypeBase::~SharedTypeBase()
{
    impl_->Unmap();
    impl_->RemoveNameIfCreatedHere();
}

bool SharedTypeBase::Open(std::size_t size)
{
    impl_->Unmap();
    const bool writable = IsWritable();
    bool createdNow = false;
    try {
        if (impl_->systemName.empty() || impl_->systemName.find('/') != std::string::npos)
            throw SharedException(kOpenError);
        bip::shared_memory_object object;
        if (impl_->mode == kSharedWriter)
            createdNow = impl_->CreateOrOpen(object);
        else
            bip::shared_memory_object(bip::open_only, impl_->systemName.c_str(),
                                      writable ? bip::read_write : bip::read_only)
                .swap(object);

        struct stat info {};
        const int fd = object.get_mapping_handle().handle;
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid())
            throw SharedException(kOpenError); // never adopt another user's object
        if (createdNow) {
            impl_->created = true;
            impl_->createdObject = IdentityOf(info);
        }
        if (writable && (info.st_mode & 07777) != kOwnerOnly && fchmod(fd, kOwnerOnly) != 0)
            throw SharedException(kOpenError);
        if (static_cast<std::size_t>(info.st_size) < size) {
            if (impl_->mode != kSharedWriter)
                throw SharedException(kOpenError);
            // Grow only: shrinking would pull pages from under other mappings.
            object.truncate(static_cast<bip::offset_t>(size));
        }
        // A sized object is sparse: on a full /dev/shm it would fault at its
        // first write. Its pages are reserved now, or it is refused now.
        if (writable && size > 0) {
            const int reserved = posix_fallocate(fd, 0, static_cast<off_t>(size));
            if (reserved != 0)
                throw SharedException(std::string(kOpenError) + " " + impl_->systemName + ": " +
                                      (reserved == ENOSPC ? std::string("/dev/shm is full")
                                                          : std::string(std::strerror(reserved))) +
                                      " (" + std::to_string(size) + " bytes are needed)");
        }

        bip::mapped_region region(object, writable ? bip::read_write : bip::read_only, 0, size);
        impl_->object.swap(object);
        impl_->region.swap(region);
        impl_->address = impl_->region.get_address();
    } catch (const bip::interprocess_exception&) {
        impl_->Unmap();
        if (createdNow)
            impl_->RemoveNameIfCreatedHere(); // half made: no one else may rely on it
        throw SharedException(kOpenError);
    } catch (...) {
        impl_->Unmap();
        if (createdNow)
            impl_->RemoveNameIfCreatedHere();
        throw;
    }
    return true;
}

bool SharedTypeBase::NameRefersHere() const
{
    if (impl_->address == nullptr)
        return false;
    struct stat mapped {};
    if (fstat(impl_->object.get_mapping_handle().handle, &mapped) != 0)
        return false;
    const std::string path = "/" + impl_->systemName;
    const int fd = shm_open(path.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat named {};
    const bool same = fstat(fd, &named) == 0 && IdentityOf(named) == IdentityOf(mapped);
    close(fd);
    return same;
}

void SharedTypeBase::TakeOverName()
{
    struct stat mapped {};
    if (impl_->address == nullptr || fstat(impl_->object.get_mapping_handle().handle, &mapped) != 0)
        return;
    impl_->created = true;
    impl_->createdObject = IdentityOf(mapped);
}

void* SharedTypeBase::GetAddress() const
{
    return impl_->address;
}

const wxString& SharedTypeBase::GetName() const
{
    return impl_->name;
}

int SharedTypeBase::GetMode() const
{
    return impl_->mode;
}

bool SharedTypeBase::IsWritable() const
{
    return impl_->mode == kSharedWriter || impl_->mode == kSharedExistingWriter;
}

void SharedTypeBase::KeepNameOnRelease()
{
    impl_->keepName = true;
}

} // namespace qvx::ipc

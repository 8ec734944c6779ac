#pragma once

#include <wx/string.h>

#include <cstddef>
#include <memory>

namespace qvx::ipc {

// Modes of a shared-memory handle.
inline constexpr int kSharedReader = 0; // open an existing object, map it read-only
inline constexpr int kSharedWriter = 1; // open or create, map read-write

struct SharedTypeImpl;

// Maps one named shared-memory object. Objects are owner-only; an object of our
// name that belongs to another user is refused. Destroying a handle that mapped
// its object removes the name: existing mappings keep their data, and the next
// writer of that name gets a fresh, zero-filled object.
class SharedTypeBase {
public:
    SharedTypeBase(const wxString& name, int mode);
    virtual ~SharedTypeBase();

    SharedTypeBase(const SharedTypeBase&) = delete;
    SharedTypeBase& operator=(const SharedTypeBase&) = delete;

    // Maps `size` bytes (a writer grows a smaller object to that size). Throws
    // SharedException "Cannot open shared memory" on any failure.
    virtual bool Open(std::size_t size);

    void* GetAddress() const;
    const wxString& GetName() const;
    int GetMode() const;
    bool IsWritable() const;

protected:
    // Handles that only read (an event array's count in a viewer) must not take
    // the name away from the processes that come after them.
    void KeepNameOnRelease();

private:
    std::unique_ptr<SharedTypeImpl> impl;
};

} // namespace qvx::ipc

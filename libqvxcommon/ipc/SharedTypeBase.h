#pragma once

#include <wx/string.h>

#include <cstddef>
#include <memory>

namespace qvx::ipc {

// Modes of a shared-memory handle.
inline constexpr int kSharedReader = 0; // open an existing object, map it read-only
inline constexpr int kSharedWriter = 1; // open or create, map read-write
inline constexpr int kSharedExistingWriter = 2; // open an existing object only, map it read-write

struct SharedTypeImpl;

// Maps one named shared-memory object. Objects are owner-only; an object of our
// name that belongs to another user is refused.
//
// A name belongs to the handle that created the object: destroying that handle
// removes the name (existing mappings keep their data, and the next writer of
// the name gets a fresh, zero-filled object). A handle that only opened an
// existing object never removes its name, so a viewer or a second writer can
// come and go, and re-open, without cutting the creator's other users off.
class SharedTypeBase {
public:
    SharedTypeBase(const wxString& name, int mode);
    virtual ~SharedTypeBase();

    SharedTypeBase(const SharedTypeBase&) = delete;
    SharedTypeBase& operator=(const SharedTypeBase&) = delete;

    // Maps `size` bytes; a kSharedWriter creates the object when there is none
    // and grows a smaller one to that size. On an open handle the old mapping
    // goes first; the name stays. Throws SharedException "Cannot open shared
    // memory" on any failure, and the handle is then unmapped.
    virtual bool Open(std::size_t size);

    // True while the name still leads to the object this handle maps: false
    // when it is unmapped, or the name was removed (its creator went away) or
    // now names another object. A holder that must stay reachable under the
    // name (the machine-wide sync block) opens it again then.
    bool NameRefersHere() const;

    // The holder knows that the creator of the object it maps is gone (a
    // record's writer holds the record file's lock): the name is this
    // handle's from now on and goes with it, as if it had created it.
    void TakeOverName();

    void* GetAddress() const;
    const wxString& GetName() const;
    int GetMode() const;
    bool IsWritable() const;

protected:
    // A writer that creates a block for other processes to find after it has
    // gone leaves the name to them.
    void KeepNameOnRelease();

private:
    std::unique_ptr<SharedTypeImpl> impl_;
};

} // namespace qvx::ipc

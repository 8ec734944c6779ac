#pragma once

#include "libqvxcommon/ipc/SharedTypeBase.h"

#include <new>
#include <type_traits>

namespace qvx::ipc {

// How a value is brought to life over a freshly mapped object. The default
// writes nothing, so a process sees what another one wrote; a type that needs
// more (a block that every opener resets) specialises this.
template <class T>
struct SharedValueTraits {
    static T* Attach(void* address, bool /*writable*/)
    {
        if constexpr (std::is_trivially_default_constructible_v<T>) {
            return std::launder(static_cast<T*>(address));
        } else {
            return new (address) T; // the type's constructor decides what it writes
        }
    }
};

// One value of type T in a named shared-memory object.
template <class T>
class SharedType : public SharedTypeBase {
    static_assert(std::is_standard_layout_v<T> && std::is_trivially_destructible_v<T>,
                  "shared values are plain blocks that own no memory");

public:
    using SharedTypeBase::Open;
    using SharedTypeBase::SharedTypeBase;

    // Maps sizeof(T) bytes and attaches the value; throws SharedException.
    bool Open()
    {
        if (!SharedTypeBase::Open(sizeof(T)))
            return false;
        value = SharedValueTraits<T>::Attach(GetAddress(), IsWritable());
        return true;
    }

    T* Get() const { return value; }
    T* operator->() const { return value; }
    T& operator*() const { return *value; }

private:
    T* value = nullptr;
};

} // namespace qvx::ipc

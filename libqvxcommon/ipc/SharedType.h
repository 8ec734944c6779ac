#pragma once

#include "libqvxcommon/ipc/SharedTypeBase.h"

#include <new>
#include <type_traits>

namespace qvx::ipc {

// How a value is brought to life over a freshly mapped object (mode: the
// handle's). The default writes nothing, so a process sees what another one
// wrote; a type that needs more (a block that every writer resets) specialises
// this.
template <class T>
struct SharedValueTraits {
    static T* Attach(void* address, int /*mode*/)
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

    // Maps sizeof(T) bytes and attaches the value; throws SharedException (the
    // value is then null, as before the first Open).
    bool Open()
    {
        value_ = nullptr;
        if (!SharedTypeBase::Open(sizeof(T)))
            return false;
        value_ = SharedValueTraits<T>::Attach(GetAddress(), GetMode());
        return true;
    }

    // The value in the current mapping: it moves when the handle re-opens, so
    // keep the handle, not this pointer.
    T* Get() const { return value_; }
    T* operator->() const { return value_; }
    T& operator*() const { return *value_; }

private:
    T* value_ = nullptr;
};

} // namespace qvx::ipc

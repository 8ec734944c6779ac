#include "libqvxcommon/ipc/MappingFaultGuard.h"

#include "libqvxcommon/ipc/PageAdvice.h"

#include <signal.h>
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <mutex>

namespace qvx::ipc {

namespace {

// Every window of every array instance of the process takes one slot.
constexpr int kSlots = 256;

struct Slot {
    std::atomic<bool> used{false};
    std::atomic<std::uintptr_t> start{0};
    std::atomic<std::uintptr_t> end{0};
    std::atomic<bool> faulted{false};
};

Slot slots[kSlots];
struct sigaction previous {};
std::once_flag installed;

void PassOn(int signal, siginfo_t* info, void* context)
{
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
        return;
    }
    if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
        return;
    }
    // The default: returning faults again, and the process ends as it would have.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(SIGBUS, &fallback, nullptr);
}

void OnBusError(int signal, siginfo_t* info, void* context)
{
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Slot& slot : slots) {
        if (!slot.used.load(std::memory_order_acquire))
            continue;
        const std::uintptr_t start = slot.start.load(std::memory_order_acquire);
        const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
        if (address < start || address >= end)
            continue;
        // The file ends before this page, so it ends before every later one
        // too: zero pages from here to the mapping's end.
        const std::uintptr_t page = address - address % PageBytes();
        void* replaced = mmap(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (replaced == MAP_FAILED)
            break;
        slot.faulted.store(true, std::memory_order_release);
        return;
    }
    PassOn(signal, info, context);
}

void Install()
{
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGBUS, &action, &previous);
}

} // namespace

int MappingFaultGuard::Guard(void* start, std::size_t bytes)
{
    std::call_once(installed, Install);
    for (int i = 0; i < kSlots; ++i) {
        bool expected = false;
        Slot& slot = slots[i];
        if (slot.used.load(std::memory_order_relaxed) ||
            !slot.used.compare_exchange_strong(expected, true, std::memory_order_acq_rel))
            continue;
        // A slot is filled before the handler may look at it: until then its range is empty.
        slot.end.store(0, std::memory_order_release);
        slot.faulted.store(false, std::memory_order_release);
        slot.start.store(reinterpret_cast<std::uintptr_t>(start), std::memory_order_release);
        slot.end.store(reinterpret_cast<std::uintptr_t>(start) + bytes, std::memory_order_release);
        return i;
    }
    return -1;
}

void MappingFaultGuard::Release(int slot)
{
    if (slot < 0 || slot >= kSlots)
        return;
    slots[slot].end.store(0, std::memory_order_release);
    slots[slot].start.store(0, std::memory_order_release);
    slots[slot].used.store(false, std::memory_order_release);
}

bool MappingFaultGuard::Faulted(int slot)
{
    return slot >= 0 && slot < kSlots && slots[slot].faulted.load(std::memory_order_acquire);
}

} // namespace qvx::ipc

namespace qvx::ipc {

const std::atomic<bool>& MappingFaultGuard::Mark(int slot)
{
    return slots[slot].faulted;
}

} // namespace qvx::ipc

/*
 * Lets Lua functions reach record values through a small integer id. Constructing a source claims
 * a slot in a process-wide table, Find turns the id back into the source, and destruction frees
 * the slot. The LogInfo source keeps no values of its own: its getters load the pointer that
 * LuaSetSharedInfo published last and give nothing while there is no LogInfo behind it. That
 * pointer is not owned, so its object must stay alive while it is published.
 */
#include "viewer/lua/RecordValueSource.h"

#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedType.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>

namespace qvx::app {

namespace {

std::atomic<qvx::ipc::SharedType<qvx::common::LogInfo>*> g_sharedInfo{nullptr};

// Sources by id. A Lua function keeps only the number, so no script can turn it into
// a pointer of its choosing; slot 0 is never used.
constexpr int MaxSources = 256;
std::array<std::atomic<const RecordValueSource*>, MaxSources> g_sources{};
// Held to claim or free a slot; Find reads the atomic slots without it.
std::mutex g_sourcesMutex;

} // namespace

RecordValueSource::RecordValueSource() : id_(0)
{
    // Finding a free slot and storing into it must be one step, or two constructors could claim
    // the same slot.
    std::lock_guard<std::mutex> lock(g_sourcesMutex);
    for (int i = 1; i < MaxSources; ++i) {
        if (g_sources[i].load() == nullptr) {
            g_sources[i].store(this);
            id_ = i;
            return;
        }
    }
    // All slots taken: the functions over this source give nil.
}

RecordValueSource::~RecordValueSource()
{
    // A source that got no slot has nothing to free. A freed slot is handed out again, lowest id
    // first.
    if (id_ != 0) {
        std::lock_guard<std::mutex> lock(g_sourcesMutex);
        g_sources[id_].store(nullptr);
    }
}

const RecordValueSource* RecordValueSource::Find(int id)
{
    // The id is checked before it becomes an index: 1 to 255 are looked up, 0 and 256 give null.
    if (id <= 0 || id >= MaxSources) {
        return nullptr;
    }
    return g_sources[id].load(std::memory_order_acquire);
}

const qvx::common::LogInfo* LogInfoValueSource::Info()
{
    auto* shared = g_sharedInfo.load(std::memory_order_acquire);
    return shared != nullptr ? shared->Get() : nullptr;
}

const LogInfoValueSource& LogInfoValueSource::Instance()
{
    static const LogInfoValueSource source;
    return source;
}

std::optional<std::int64_t> LogInfoValueSource::BitRate() const
{
    if (const auto* info = Info()) {
        return info->GetBitrate();
    }
    return std::nullopt;
}

std::optional<std::int64_t> LogInfoValueSource::DataBits() const
{
    if (const auto* info = Info()) {
        return info->GetDataBits();
    }
    return std::nullopt;
}

std::optional<std::int64_t> LogInfoValueSource::Parity() const
{
    if (const auto* info = Info()) {
        return info->GetParity();
    }
    return std::nullopt;
}

std::optional<std::int64_t> LogInfoValueSource::Analyzer() const
{
    if (const auto* info = Info()) {
        return info->ModelCode();
    }
    return std::nullopt;
}

std::optional<std::int64_t> LogInfoValueSource::BusWiring() const
{
    if (const auto* info = Info()) {
        return info->GetBusWiring();
    }
    return std::nullopt;
}

std::optional<std::int64_t> LogInfoValueSource::StartTime() const
{
    if (const auto* info = Info()) {
        return info->GetRecordStartTime();
    }
    return std::nullopt;
}

bool LogInfoValueSource::SignalName(int index, SignalNameText& out) const
{
    const auto* info = Info();
    if (info == nullptr || index < 0 || index >= qvx::common::LogInfo::SignalCount) {
        return false;
    }
    try {
        const wxString name = info->GetSignalName(index);
        // The buffer may point into name, so name has to stay alive until the copy is done.
        const wxScopedCharBuffer utf8 = name.utf8_str();
        // Longer names are cut: 300 bytes give a length of 256. No terminating zero is written, so
        // readers must go by length.
        out.length = std::min(utf8.length(), SignalNameText::Capacity);
        std::memcpy(out.bytes, utf8.data(), out.length);
        return true;
    } catch (...) {
        return false;
    }
}

int LuaSetSharedInfo(qvx::ipc::SharedType<qvx::common::LogInfo>* info)
{
    // Pairs with the acquire loads: a thread that sees the pointer also sees what was written to
    // the object before this call. Null detaches the record.
    g_sharedInfo.store(info, std::memory_order_release);
    return 0;
}

qvx::ipc::SharedType<qvx::common::LogInfo>* LuaGetSharedInfo()
{
    return g_sharedInfo.load(std::memory_order_acquire);
}

} // namespace qvx::app

#pragma once
// Where the tables transmission and record read their values: the viewers read the
// attached record's LogInfo, the trigger tool the header of its input stream.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace qvx::ipc {
template <class T>
class SharedType;
}
namespace qvx::common {
class LogInfo;
}

namespace qvx::app {

// A signal name as plain bytes (UTF-8), so that no string object is alive while the
// Lua functions push it.
struct SignalNameText {
    static constexpr std::size_t Capacity = 256;
    char bytes[Capacity];
    std::size_t length;
};

// Every getter gives nothing when the value is not available (no record attached, or
// the source has no such value); the Lua function then returns nil. Getters never throw.
// A source registers itself for the Lua functions while it lives: keep it alive as long
// as a Lua state whose tables were opened over it.
class RecordValueSource {
public:
    RecordValueSource();
    virtual ~RecordValueSource();
    RecordValueSource(const RecordValueSource&) = delete;
    RecordValueSource& operator=(const RecordValueSource&) = delete;

    virtual std::optional<std::int64_t> BitRate() const = 0;
    virtual std::optional<std::int64_t> DataBits() const = 0;
    virtual std::optional<std::int64_t> Parity() const = 0;
    virtual std::optional<std::int64_t> Analyzer() const = 0;
    virtual std::optional<std::int64_t> BusWiring() const = 0;
    virtual std::optional<std::int64_t> StartTime() const = 0;
    // index 0..7; false when there is no such name.
    virtual bool SignalName(int index, SignalNameText& out) const = 0;

    // The handle by which the Lua functions find this source (never 0).
    int Id() const { return id_; }
    // The living source with that id, or null.
    static const RecordValueSource* Find(int id);

private:
    int id_;
};

// Reads the LogInfo that LuaSetSharedInfo published, at the moment of each call.
class LogInfoValueSource final : public RecordValueSource {
public:
    std::optional<std::int64_t> BitRate() const override;
    std::optional<std::int64_t> DataBits() const override;
    std::optional<std::int64_t> Parity() const override;
    std::optional<std::int64_t> Analyzer() const override;
    std::optional<std::int64_t> BusWiring() const override;
    std::optional<std::int64_t> StartTime() const override;
    bool SignalName(int index, SignalNameText& out) const override;

    // The process-wide source of the viewers.
    static const LogInfoValueSource& Instance();

private:
    static const qvx::common::LogInfo* Info();
};

// The record information pointer of the host modules (process-wide, atomic); not owned.
int LuaSetSharedInfo(qvx::ipc::SharedType<qvx::common::LogInfo>* info);
qvx::ipc::SharedType<qvx::common::LogInfo>* LuaGetSharedInfo();

} // namespace qvx::app

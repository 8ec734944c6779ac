#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/lua/RecordValueSource.h"

#include <string>

struct lua_State;

namespace qvx::app {

using qvx::common::LogEvent;

// The record and transmission values of the stream header, the start time as
// the unsigned 32-bit value it is (dates after 2038 stay right).
class StreamHeaderValues final : public RecordValueSource {
public:
    StreamHeaderValues(uint32_t analyzer, uint32_t busWiring, uint32_t startTime, uint32_t bitRate,
                       uint32_t dataLength, uint32_t parity)
        : analyzer_(analyzer), busWiring_(busWiring), startTime_(startTime), bitRate_(bitRate),
          dataLength_(dataLength), parity_(parity) {}

    std::optional<std::int64_t> BitRate() const override { return bitRate_; }
    std::optional<std::int64_t> DataBits() const override { return dataLength_; }
    std::optional<std::int64_t> Parity() const override { return parity_; }
    std::optional<std::int64_t> Analyzer() const override { return analyzer_; }
    std::optional<std::int64_t> BusWiring() const override { return busWiring_; }
    std::optional<std::int64_t> StartTime() const override { return startTime_; }
    bool SignalName(int, SignalNameText&) const override { return false; }

private:
    uint32_t analyzer_, busWiring_, startTime_, bitRate_, dataLength_, parity_;
};

// One Lua state running the user's trigger script. Every call into Lua runs
// under the interpreter's instruction budget, so a script that never returns
// fails with the budget error instead of hanging the chain.
class TriggerInterpreter {
public:
    TriggerInterpreter(const RecordValueSource& header, bool debugFlag);
    ~TriggerInterpreter();
    TriggerInterpreter(const TriggerInterpreter&) = delete;
    TriggerInterpreter& operator=(const TriggerInterpreter&) = delete;

    // Opens the host modules and runs the script's main chunk; chunkName names
    // the script in error messages. An empty script does not load.
    bool Open(const std::string& script, const std::string& chunkName);
    // Runs a chunk (the -D text); false with the error text kept.
    bool RunChunk(const std::string& chunk, const std::string& chunkName);
    // trigger(data, dt, dir, changed): 1 trigger, 0 none, -1 error (error text kept).
    int Call(const LogEvent& event, const LogEvent& slot, const LogEvent& last);
    // finalize() with no current event: -1 when absent or failed, else 1 or 0.
    int Finalize();

    bool IsLoaded() const { return loaded_; }
    const std::string& ErrorText() const { return error_; }

private:
    lua_State* L_;
    bool debug_;
    bool loaded_ = false;
    std::string error_;
    std::string functionName_ = "trigger";
};

// The script file's text: a byte-order mark decides the encoding (UTF-8, UTF-16
// LE or BE); without one the bytes are taken as they are. False when unreadable.
bool ReadScriptText(const std::string& path, std::string& text);

} // namespace qvx::app

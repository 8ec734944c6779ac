#pragma once

#include "viewer/lua/LuaDebugOutput.h"

#include <cstddef>

namespace qvx::app {

// The viewers' sink of the scripts' debug table: each line becomes a verbose log
// message (read as UTF-8, bytes that are not as Latin-1), so it lands in the active
// log target, the frame's AppLogWindow; clear sends the window's clear mark.
class LuaLogSink final : public LuaDebugSink {
public:
    // A longer line is cut there (a text control holding megabytes per line is of no
    // use to anyone and slow to draw).
    static constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;

    void Print(std::string_view line) override;
    void Clear() override;
    void SetSummarize(bool on) override;
    void SetTimePrompt(bool on) override;

    // Makes the process-wide sink of the debug table this kind of sink.
    static void Install();
};

} // namespace qvx::app

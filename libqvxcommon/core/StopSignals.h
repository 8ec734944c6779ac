#pragma once

namespace qvx::common {

// How a program answers SIGINT, SIGTERM and SIGHUP (Ctrl-C, kill, a closed
// terminal). The handlers only note the request; the program's loops look at
// IsStopRequested and wind down themselves.
enum class StopRule {
    // Every signal asks for the stop: the recorder stops the analyzer, writes
    // what it has and ends.
    StopAtFirst,
    // The first signal only notes the request: a stream tool in a chain goes
    // on until the tool before it closes the pipe, so no tail of a recording
    // is lost. A second one ends the program at once.
    FinishThenEnd,
};

// Installs the three handlers and ignores SIGPIPE, so that a reader that went
// away shows as EPIPE on the write instead of ending the program. Blocking
// reads and writes are restarted after a handler ran: a loop that must notice
// a stop while it waits does so in poll() slices of at most
// kStopCheckIntervalMs and looks at the flag between them.
void InstallStopSignals(StopRule rule);

inline constexpr int kStopCheckIntervalMs = 100;

// True once a stop signal arrived or RequestStop was called.
bool IsStopRequested();

// The same request from inside the program (a remote command).
void RequestStop();

} // namespace qvx::common

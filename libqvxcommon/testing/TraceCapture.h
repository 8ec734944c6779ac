#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qvx::testsupport {

// A trace that reports through a replaceable line sink (the settings trace, for
// example) is captured for one scope: the capture installs its own sink through
// the given setter, collects every line (from any thread) and puts the previous
// sink back at the end.
//
//   TraceCapture trace(qvx::app::SetSettingsTraceSink);
//   ...
//   EXPECT_NE(trace.Text().find("refused"), std::string::npos);
class TraceCapture {
public:
    using Sink = std::function<void(const std::string& line)>;
    // Installs a sink and returns the one it replaced.
    using SinkSetter = std::function<Sink(Sink)>;

    explicit TraceCapture(SinkSetter setter);
    ~TraceCapture();

    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() const;
    // Every line, each ended by "\n".
    std::string Text() const;
    void Clear();

private:
    SinkSetter setter_;
    Sink previous_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

} // namespace qvx::testsupport

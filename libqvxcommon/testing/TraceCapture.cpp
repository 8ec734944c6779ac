/*
 * Swaps the current line sink for one that appends to a mutex-guarded list, and puts the old sink
 * back on destruction.
 */
#include "libqvxcommon/testing/TraceCapture.h"

namespace qvx::testsupport {

TraceCapture::TraceCapture(SinkSetter setter) : setter_(std::move(setter))
{
    // The sink keeps a raw `this`, so the destructor has to replace it before the members go.
    previous_ = setter_([this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(line);
    });
}

TraceCapture::~TraceCapture()
{
    setter_(previous_);
}

std::vector<std::string> TraceCapture::Lines() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

std::string TraceCapture::Text() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::string text;
    for (const std::string& line : lines_)
        text += line + "\n";
    return text;
}

void TraceCapture::Clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

} // namespace qvx::testsupport

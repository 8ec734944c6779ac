#pragma once
// The out side of a protocol template: a Lua state, kept for the renderer's whole life,
// in which the template's out function turns one telegram into boxes.

#include "views/protocol/core/TemplateBox.h"

#include <lua.hpp>

#include <cstdint>
#include <string>

namespace qvx::protocol {

class EventSource;
class Telegram;
struct SequenceList;

class TemplateRenderer {
public:
    enum Status { kLoaded = 0, kEmpty = 1, kFailed = 2 };

    // The display's renderer: it writes the process's box settings.
    TemplateRenderer();
    // An export's renderer: a state of its own with the other's module path and
    // template, writing the given settings (the export's copy).
    TemplateRenderer(const std::string& source, const std::string& modulePath, BoxSettings& settings);
    ~TemplateRenderer();
    TemplateRenderer(const TemplateRenderer&) = delete;
    TemplateRenderer& operator=(const TemplateRenderer&) = delete;

    void SetModulePath(const std::string& path) { modulePath_ = path; }
    const std::string& GetModulePath() const { return modulePath_; }

    // Runs the text in the existing state (what an earlier template defined stays).
    int Load(const std::string& text);
    int GetStatus() const { return status_; }
    // Raised by every load: boxes rendered before may differ from what out gives now.
    std::uint64_t Revision() const { return revision_; }
    const std::string& GetSource() const { return source_; }
    const std::string& GetError() const { return error_; }

    // Runs out(filter) on telegram t; false with the error text when it failed.
    bool CallOut(const Telegram& t, const Telegram& previous, const SequenceList& list, EventSource& events,
                 bool legacy, const std::string& filter);
    const BoxList& GetBoxes() const { return boxes_; }
    BoxSettings& Settings() { return *settings_; }

private:
    void Create();

    lua_State* state_ = nullptr;
    int status_ = kLoaded;
    std::uint64_t revision_ = 0;
    std::string source_;
    std::string error_;
    std::string modulePath_;
    BoxList boxes_;
    BoxSettings* settings_;
};

} // namespace qvx::protocol

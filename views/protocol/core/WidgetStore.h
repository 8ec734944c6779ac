#pragma once
// The template's own settings: one process-wide store (a second SharedStore, which the
// table shared never sees) behind the fields of the Lua table widgets, and the file
// beside the project where SaveSettings and LoadSettings keep it.

#include "viewer/lua/SharedStore.h"

#include <string>

namespace qvx::protocol {

qvx::app::SharedStore& WidgetStore();

// The path of the store's file; read under a lock (an export's renderer reads it on
// its own thread).
void SetWidgetStorePath(const std::string& path);
std::string GetWidgetStorePath();
// templates folder/ProtocolView/<project name without folder and extension>.qvxini;
// empty without a templates folder.
std::string BuildWidgetStorePath(const std::string& templatesFolder, const std::string& projectName);

bool LoadWidgetSettings();
bool SaveWidgetSettings();

} // namespace qvx::protocol

#pragma once
// Where the editor's scripts live and how their names are checked. Every
// script lies below the templates folder (data folder + "/Templates"); the
// names that arrive from the server or the command line are relative to it.

#include <optional>
#include <string>
#include <vector>

namespace qvx::editor {

// templates + "/" + name for a name relative to the templates folder with "/"
// separators; none for an empty or absolute name, a name with a ".." part, a
// NUL, or a backslash (which is no separator here). A name that is not UTF-8 is
// read as Windows-1252.
std::optional<std::string> ResolveScriptName(const std::string& templatesFolder, const std::string& name);

// The colour of a page's tab square, chosen by the script folder in its path.
enum class TabColour { Protocol, Data, Modules, Other };
TabColour TabColourOf(const std::string& path);
// 0xRRGGBB of the square: magenta, cyan, yellow, red.
unsigned TabColourValue(TabColour colour);

// The path with the script extension "qvxtml": a missing one is added, any
// other (also "QVXTML") replaced.
std::string WithScriptExtension(const std::string& path);
// The file name with its extension, without the folder.
std::string FileNameOf(const std::string& path);

// The first of "NewDocument1.qvxtml" ... "NewDocument100.qvxtml" that no
// listed path contains anywhere; empty when all are taken.
std::string UniqueScriptName(const std::vector<std::string>& paths, const std::string& stem = "NewDocument");
// Every "*.qvxtml" below the folder, in all its sub-folders, hidden files and
// folders excepted; nothing for a folder that cannot be read.
std::vector<std::string> ListScriptFiles(const std::string& folder);

// The script wizard's target: templates/kind/name with the script extension;
// none for an empty name, a hidden one (".x"), or one with a folder part.
std::optional<std::string> WizardScriptPath(const std::string& templatesFolder, const std::string& kind,
                                            const std::string& name);

// The sketch buffer and its first text.
std::string SketchPath(const std::string& templatesFolder);
extern const char* const kSketchHeader;

} // namespace qvx::editor

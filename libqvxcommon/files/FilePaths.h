#pragma once

#include <wx/string.h>

#include <cstdint>

namespace qvx::common {

// Absolute and normalised: environment variables, "~", "." and ".." resolved;
// the letter case is kept.
wxString NormalizePath(const wxString& path);

// Full path of a program, or empty. An absolute name is returned unchanged; a
// name with "/" is resolved against the working folder; a bare name is looked
// up along PATH only (never in the working folder).
wxString FindProgramFile(const wxString& name);

// Free bytes for us on the file system that holds the path (or its nearest
// existing parent); 0 when unknown.
std::int64_t GetFreeDiskSpace(const wxString& path);

// TMP, else TEMP, else "/tmp".
wxString GetTempFolder();

// The user's desktop folder: the XDG desktop folder (user-dirs.dirs, else
// ~/Desktop) when it exists, else the home folder. Read the way xdg-user-dir
// reads it, without starting a process.
wxString GetDesktopFolder();

// The folder of the running program; the tool chain starts its programs from here.
wxString GetProgramFolder();

// Default projects, templates, pictures and catalogue: "share/qvx" beside the
// program folder's "bin" in an install, the source tree's data folder in a
// build tree; empty when neither exists.
wxString GetInstalledDataFolder();

} // namespace qvx::common

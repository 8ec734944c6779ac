#include "libqvxcommon/gui/StandardPaths.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/utils.h>

namespace kvw {

namespace {

// What xdg-user-dir DESKTOP answers: the entry of user-dirs.dirs, else ~/Desktop.
wxString XdgDesktopDir(const wxString& home)
{
    wxString config;
    if (!wxGetEnv("XDG_CONFIG_HOME", &config) || !config.StartsWith("/"))
        config = home + "/.config";
    wxTextFile dirs;
    const wxString dirsFile = wxFileName(config, "user-dirs.dirs").GetFullPath();
    if (wxFileExists(dirsFile) && dirs.Open(dirsFile)) {
        for (wxString line = dirs.GetFirstLine(); !dirs.Eof(); line = dirs.GetNextLine()) {
            line.Trim(false);
            wxString value;
            if (!line.StartsWith("XDG_DESKTOP_DIR=", &value))
                continue;
            value.Trim();
            if (value.length() >= 2 && value.StartsWith("\"") && value.EndsWith("\""))
                value = value.Mid(1, value.length() - 2);
            if (value.StartsWith("$HOME"))
                value = home + value.Mid(5);
            if (value.StartsWith("/"))
                return value;
        }
    }
    return home + "/Desktop";
}

} // namespace

wxString wxStandardPaths::GetDesktopDir()
{
    const wxString home = wxGetHomeDir();
    const wxString desktop = XdgDesktopDir(home);
    return wxDirExists(desktop) ? wxFileName::DirName(desktop).GetPath() : home;
}

} // namespace kvw

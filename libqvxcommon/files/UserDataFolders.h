#pragma once

#include <wx/string.h>

namespace qvx::common {

// The manual viewer command that globals.qvxprj gets on Linux: "{DEST}" and
// "{FILE}" are filled in, then the text is split at blanks into an argument vector.
inline constexpr const char* kDefaultLinuxPdfViewerCommand = "xdg-open {FILE}";

// The user's data folder: the user configuration folder ($XDG_CONFIG_HOME or
// ~/.config), then vendor, application and short version.
wxString MakeUserDataFolder(const wxString& vendor, const wxString& application, const wxString& shortVersion);

// The user's copies of the shipped default projects and templates, and the
// global settings document. Constructing it completes what is missing.
class UserDataFolders {
public:
    // A globals document written here gets the manual reader's command.
    UserDataFolders(const wxString& userDataFolder, const wxString& installedFolder,
                    const wxString& linuxPdfViewerCommand = kDefaultLinuxPdfViewerCommand);

    // Copies missing shipped files into "Defaults" and "Templates" and writes
    // "Defaults/globals.qvxprj" when there is none; never overwrites a file.
    void SetupUserDataFolders();

    const wxString& GetUserDataFolder() const { return userDataFolder_; }
    const wxString& GetInstalledFolder() const { return installedFolder_; }

    // Defaults/globals.qvxprj below the user data folder.
    wxString GetGlobalsFile() const { return GlobalsFileOf(userDataFolder_); }
    static wxString GlobalsFileOf(const wxString& userDataFolder);

private:
    wxString userDataFolder_;
    wxString installedFolder_;
    wxString linuxPdfViewerCommand_;
};

// Copies every file below source (recursively, hidden files and folders
// excepted) to the same place below target unless it is there already;
// returns how many were copied.
int CopyMissingFiles(const wxString& source, const wxString& target);

// Copies source to target when target does not exist, making its folder.
bool CopyFileIfMissing(const wxString& source, const wxString& target);

// The global settings document, byte for byte.
wxString GlobalsFileText(const wxString& linuxPdfViewerCommand = kDefaultLinuxPdfViewerCommand);

// Writes the global settings document (created or overwritten); false on failure.
bool WriteGlobalsFile(const wxString& path, const wxString& linuxPdfViewerCommand = kDefaultLinuxPdfViewerCommand);

} // namespace qvx::common

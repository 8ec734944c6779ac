/*
 * Answers where things are on this machine: programs, the temporary and desktop folders, the
 * program's own folder and its data, plus the free space on a disk. The answers come from the
 * environment, /proc and the file system at each call, with nothing cached. Failures show as an
 * empty string, 0 or a fallback folder rather than an exception from the file checks.
 * GetInstalledDataFolder builds on GetProgramFolder, and FindProgramFile on NormalizePath for
 * names with a slash.
 */
#include "libqvxcommon/files/FilePaths.h"

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/textfile.h>
#include <wx/tokenzr.h>
#include <wx/utils.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace qvx::common {

namespace {

bool IsExecutableFile(const wxString& path)
{
    struct stat info {};
    const std::string bytes = path.utf8_string();
    // Folders usually carry the execute bit too, so the test for a regular file has to come with
    // access.
    return stat(bytes.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(bytes.c_str(), X_OK) == 0;
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code error;
    // The overload with an error code does not throw on a file system error; such a path counts as
    // no folder.
    return std::filesystem::is_directory(path, error);
}

wxString EnvironmentValue(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? wxString::FromUTF8(value) : wxString();
}

} // namespace

wxString NormalizePath(const wxString& path)
{
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                   wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    return name.GetFullPath();
}

wxString FindProgramFile(const wxString& name)
{
    if (name.empty())
        return {};
    // Returned without a look at the disk, so a result that is not empty does not prove that the
    // program exists.
    if (name.StartsWith("/"))
        return name;
    if (name.Contains("/")) {
        const wxString path = NormalizePath(name);
        return IsExecutableFile(path) ? path : wxString();
    }
    // Empty and relative PATH entries would mean the working folder again.
    wxStringTokenizer folders(EnvironmentValue("PATH"), ":", wxTOKEN_STRTOK);
    while (folders.HasMoreTokens()) {
        const wxString folder = folders.GetNextToken();
        if (!folder.StartsWith("/"))
            continue;
        const wxString candidate = wxFileName(folder, name).GetFullPath();
        // The first match in PATH order wins; a file of that name without execute permission is
        // passed over, as a shell does.
        if (IsExecutableFile(candidate))
            return candidate;
    }
    return {};
}

std::int64_t GetFreeDiskSpace(const wxString& path)
{
    if (path.empty())
        return 0;
    // Climbs from the path to the first part that exists. For "/data/new/run.log" with only
    // "/data" present, it asks the file system of "/data".
    std::filesystem::path probe(NormalizePath(path).utf8_string());
    while (!probe.empty()) {
        std::error_code error;
        if (std::filesystem::exists(probe, error)) {
            struct statvfs info {};
            if (statvfs(probe.c_str(), &info) != 0)
                return 0;
            // f_bavail leaves out the blocks reserved for root, and it counts in units of
            // f_frsize: 1000 blocks of 4096 bytes give 4096000. Both are widened before the
            // multiplication.
            return static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
        }
        // The root is its own parent, so without this test the loop would not end there.
        if (probe == probe.parent_path())
            break;
        probe = probe.parent_path();
    }
    return 0;
}

wxString GetTempFolder()
{
    for (const char* variable : {"TMP", "TEMP"}) {
        const wxString value = EnvironmentValue(variable);
        if (!value.empty())
            return value;
    }
    return "/tmp";
}

namespace {

// What xdg-user-dir DESKTOP answers: the entry of user-dirs.dirs, else ~/Desktop.
wxString XdgDesktopDir(const wxString& home)
{
    wxString config;
    // A relative XDG_CONFIG_HOME is ignored and the default folder under the home folder is used.
    if (!wxGetEnv("XDG_CONFIG_HOME", &config) || !config.StartsWith("/"))
        config = home + "/.config";
    wxTextFile dirs;
    const wxString dirsFile = wxFileName(config, "user-dirs.dirs").GetFullPath();
    if (wxFileExists(dirsFile) && dirs.Open(dirsFile)) {
        for (wxString line = dirs.GetFirstLine(); !dirs.Eof(); line = dirs.GetNextLine()) {
            line.Trim(false);
            wxString value;
            // On a match the rest of the line lands in value. A line starting with "#" does not
            // match.
            if (!line.StartsWith("XDG_DESKTOP_DIR=", &value))
                continue;
            value.Trim();
            if (value.length() >= 2 && value.StartsWith("\"") && value.EndsWith("\""))
                value = value.Mid(1, value.length() - 2);
            // Mid(5) drops the five characters of "$HOME": with the home folder "/home/u",
            // "$HOME/Schreibtisch" becomes "/home/u/Schreibtisch".
            if (value.StartsWith("$HOME"))
                value = home + value.Mid(5);
            if (value.StartsWith("/"))
                return value;
        }
    }
    return home + "/Desktop";
}

} // namespace

wxString GetDesktopFolder()
{
    const wxString home = wxGetHomeDir();
    const wxString desktop = XdgDesktopDir(home);
    // DirName with GetPath drops a trailing slash, so an entry "$HOME/" gives the home folder in
    // its usual form.
    return wxDirExists(desktop) ? wxFileName::DirName(desktop).GetPath() : home;
}

wxString GetProgramFolder()
{
    std::error_code error;
    // The kernel's link names the running file itself, whatever argv[0], PATH or the working
    // folder say.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return wxString::FromUTF8(program.parent_path().string());
}

wxString GetInstalledDataFolder()
{
    const wxString programFolder = GetProgramFolder();
    if (!programFolder.empty()) {
        // A program in "/opt/x/bin" looks for "/opt/x/share/qvx". This comes before the source
        // tree's folder, so an installed program prefers its installed data.
        const std::filesystem::path installed =
            std::filesystem::path(programFolder.utf8_string()).parent_path() / "share" / "qvx";
        if (IsFolder(installed))
            return wxString::FromUTF8(installed.string());
    }
#ifdef QVX_SOURCE_DATA_DIR
    if (IsFolder(QVX_SOURCE_DATA_DIR))
        return wxString::FromUTF8(QVX_SOURCE_DATA_DIR);
#endif
    return {};
}

} // namespace qvx::common

/*
 * Fills a user's data folder from the installed one without replacing what is there. The
 * constructor runs SetupUserDataFolders, which copies the missing defaults and templates file by
 * file and then writes a globals document if none exists. File system errors are taken as error
 * codes rather than exceptions, so a failed copy shows only in a false result or a lower count.
 */
#include "libqvxcommon/files/UserDataFolders.h"

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/files/FilePaths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace qvx::common {

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const wxString& text)
{
    return fs::path(text.utf8_string());
}

wxString FromPath(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

bool IsHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name[0] == '.';
}

} // namespace

wxString MakeUserDataFolder(const wxString& vendor, const wxString& application, const wxString& shortVersion)
{
    fs::path base;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative or empty XDG_CONFIG_HOME is ignored. With HOME=/home/u the result is
    // /home/u/.config/vendor/application/version.
    if (config != nullptr && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home != nullptr ? home : "/") / ".config";
    }
    return FromPath(base / vendor.utf8_string() / application.utf8_string() / shortVersion.utf8_string());
}

UserDataFolders::UserDataFolders(const wxString& userDataFolder, const wxString& installedFolder,
                                 const wxString& linuxPdfViewerCommand)
    : userDataFolder_(userDataFolder), installedFolder_(installedFolder), linuxPdfViewerCommand_(linuxPdfViewerCommand)
{
    // This touches the disk, so creating an object is enough to create the folders and files. The
    // members it reads are set by then.
    SetupUserDataFolders();
}

void UserDataFolders::SetupUserDataFolders()
{
    const AppConstants& names = AppConstants::Instance();
    const fs::path user = ToPath(userDataFolder_);
    const fs::path installed = ToPath(installedFolder_);
    // The copying comes before the globals check, so a globals document among the shipped defaults
    // is used, and one is generated only when the copy brought none.
    for (const wxString& folder : {names.DefaultsFolder(), names.TemplatesFolder()}) {
        const std::string sub = folder.utf8_string();
        CopyMissingFiles(FromPath(installed / sub), FromPath(user / sub));
    }
    const fs::path globals = ToPath(GetGlobalsFile());
    std::error_code error;
    // symlink_status looks at the link itself, so even a dangling link counts as present and is
    // not written through.
    if (!fs::exists(fs::symlink_status(globals, error))) {
        fs::create_directories(globals.parent_path(), error);
        WriteGlobalsFile(FromPath(globals), linuxPdfViewerCommand_);
    }
}

// Static, so the path can be asked for without constructing an object, which would start the
// copying.
wxString UserDataFolders::GlobalsFileOf(const wxString& userDataFolder)
{
    const AppConstants& names = AppConstants::Instance();
    return FromPath(ToPath(userDataFolder) / names.DefaultsFolder().utf8_string() /
                    ("globals." + names.ProjectExtension().utf8_string()));
}

// False covers two cases, a target that is already there and a copy that failed; only true means
// that a file was made.
bool CopyFileIfMissing(const wxString& source, const wxString& target)
{
    const fs::path to = ToPath(target);
    std::error_code error;
    if (fs::exists(fs::symlink_status(to, error)))
        return false;
    const fs::path folder = to.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error)) {
        fs::create_directories(folder, error);
        if (error)
            return false;
    }
    // copy_options::none refuses an existing target, so a file that appeared
    // meanwhile is still never overwritten.
    return fs::copy_file(ToPath(source), to, fs::copy_options::none, error) && !error;
}

int CopyMissingFiles(const wxString& source, const wxString& target)
{
    if (source.empty() || target.empty())
        return 0;
    const fs::path from = ToPath(NormalizePath(source));
    const fs::path to = ToPath(NormalizePath(target));
    std::error_code error;
    // A missing source folder is no error: nothing is copied and the count is 0.
    if (!fs::is_directory(from, error))
        return 0;
    int copied = 0;
    fs::recursive_directory_iterator it(from, fs::directory_options::skip_permission_denied, error);
    // The walk ends at the first error of the iterator, and the files copied until then stay
    // counted. Folders that may not be read are skipped instead.
    for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        if (IsHidden(path)) {
            // Skipping the entry alone would still let the walk go down into a hidden folder, so
            // the descent is called off before the next increment.
            if (it->is_directory(error))
                it.disable_recursion_pending();
            continue;
        }
        // Folders are not copied themselves; CopyFileIfMissing makes them when a file needs one,
        // so an empty folder does not appear in the target.
        if (!it->is_regular_file(error))
            continue;
        const fs::path relative = path.lexically_relative(from);
        if (CopyFileIfMissing(FromPath(path), FromPath(to / relative)))
            ++copied;
    }
    return copied;
}

wxString GlobalsFileText(const wxString& linuxPdfViewerCommand)
{
    return "GlobalSettings\n"
           "{\n"
           "\tLinuxPdfViewer\n"
           "\t{\n"
           "\t\tcmd \"" +
        linuxPdfViewerCommand +
        "\"\n"
        "\t}\n"
        "\tWindowsPdfViewer\n"
        "\t{\n"
        "\t\tcmd \"SumatraPDF.exe -reuse-instance -named-dest {DEST} {FILE}\"\n"
        "\t}\n"
        "}\n";
}

bool WriteGlobalsFile(const wxString& path, const wxString& linuxPdfViewerCommand)
{
    std::ofstream out(ToPath(path), std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    const std::string text = GlobalsFileText(linuxPdfViewerCommand).utf8_string();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, so a write error that shows only then, such as a full disk,
    // still counts in the test below.
    out.close();
    return !out.fail();
}

} // namespace qvx::common

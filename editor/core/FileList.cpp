/*
 * The list passes through a wxFileConfig held in memory, and the disk sees just a whole-file read,
 * an atomic write or a removal. Reading goes from ReadFileList to FileListFromText, while
 * WriteFileList forms the same keys through EntryName. Both sides must keep sharing that function,
 * or a written list would not be found again.
 */
#include "editor/core/FileList.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"

#include <wx/fileconf.h>
#include <wx/sstream.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qvx::editor {

namespace {

constexpr std::size_t kMaxListBytes = 1 << 20;

wxString EntryName(std::size_t i)
{
    return wxString::Format("File%zu", i);
}

} // namespace

std::vector<std::string> ReadFileList(const std::string& iniPath)
{
    const qvx::common::WholeFile file = qvx::common::ReadWholeFile(iniPath, kMaxListBytes);
    return file.ok ? FileListFromText(file.bytes) : std::vector<std::string>{};
}

std::vector<std::string> FileListFromText(std::string_view bytes)
{
    wxStringInputStream stream(qvx::common::ToWxString(bytes));
    wxFileConfig config(stream);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < kReopenedFiles; ++i) {
        wxString path;
        // A gap ends the list: with File0 and File2 but no File1, one path comes back.
        if (!config.Read(EntryName(i), &path))
            break;
        paths.push_back(qvx::common::ToUtf8(path));
    }
    return paths;
}

bool WriteFileList(const std::string& iniPath, const std::vector<std::string>& paths, std::string& error)
{
    if (paths.empty()) {
        // A file that is already gone counts as removed.
        if (unlink(iniPath.c_str()) == 0 || errno == ENOENT)
            return true;
        error = std::strerror(errno);
        return false;
    }
    // Starting from an empty stream drops the old entries, so a shorter list leaves no stale
    // numbers behind.
    wxStringInputStream empty(wxString{});
    wxFileConfig config(empty);
    for (std::size_t i = 0; i < paths.size(); ++i)
        config.Write(EntryName(i), wxString::FromUTF8(paths[i]));
    wxStringOutputStream out;
    if (!config.Save(out)) {
        error = "the list could not be formed";
        return false;
    }
    return qvx::common::WriteFileAtomically(iniPath, qvx::common::ToUtf8(out.GetString()), error);
}

} // namespace qvx::editor

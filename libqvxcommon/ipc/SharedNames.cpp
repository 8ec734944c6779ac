/*
 * Derives shared object names purely from a process id, the effective user or a path, so that
 * separate processes with equal inputs reach the same name without exchanging it.
 */
#include "libqvxcommon/ipc/SharedNames.h"

#include <boost/crc.hpp>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace qvx::ipc {

wxString Crc32Text(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data(), bytes.length());
    return wxString::Format("%u", static_cast<unsigned>(crc.checksum()));
}

wxString MakeSharedName(long number, const wxString& suffix, const wxString& prefix)
{
    // Number 12 with suffix "bob" hashes the text "12bob"; the prefix stays readable outside the
    // CRC.
    return prefix + Crc32Text(wxString::Format("%ld", number) + suffix);
}

wxString LoginName()
{
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A missing entry can return 0 with found null, so both are tested.
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr || *found->pw_name == '\0') {
        return "Unknown User";
    }
    // pw_name points into buffer, so its text must be converted before buffer is destroyed.
    return wxString::FromUTF8(found->pw_name);
}

wxString UserSidText()
{
    return wxString::Format("%u", static_cast<unsigned>(geteuid()));
}

wxString InfoBlockName(long serverPid)
{
    return MakeSharedName(serverPid, LoginName(), "qvx-info-");
}

wxString SyncBlockName()
{
    return "qvx-sync." + UserSidText();
}

wxString CountObjectName(const wxString& recordPath)
{
    // The path is hashed as spelled, so writer and readers must pass identical text.
    return "qvx-log-" + Crc32Text(recordPath);
}

wxString CommandBlockName()
{
    return "qvx-cmdline." + Crc32Text(LoginName());
}

} // namespace qvx::ipc

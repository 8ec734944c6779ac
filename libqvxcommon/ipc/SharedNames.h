#pragma once

#include <wx/string.h>

#include <sys/types.h>

namespace qvx::ipc {

// Decimal text of the standard (zip/PNG) CRC-32 of the text's UTF-8 bytes.
wxString Crc32Text(const wxString& text);

// prefix + Crc32Text(decimal number immediately followed by suffix).
wxString MakeSharedName(long number, const wxString& suffix, const wxString& prefix);

// The login name of the effective user (never the full name); "Unknown User" when
// the user has no password entry.
wxString LoginName();

// The numeric user id of the effective user as decimal text.
wxString UserSidText();

// The names every program builds the same way, so that a server and its
// viewers and tools find each other.
wxString InfoBlockName(long serverPid); // "qvx-info-" + CRC of pid + login
wxString SyncBlockName(); // "qvx-sync." + uid
wxString CountObjectName(const wxString& recordPath); // "qvx-log-" + CRC of the path
wxString CommandBlockName(); // "qvx-cmdline." + CRC of the login

} // namespace qvx::ipc

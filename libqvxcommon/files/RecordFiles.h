#pragma once

#include <wx/string.h>

namespace qvx::common {

// Creates `name` in `folder` (the temp folder when empty) as a new, empty,
// owner-only file and returns its full path; empty when a live or foreign file
// of that name exists or the file cannot be made. A file of that name that
// belongs to us and whose writer's lock is free (left by a crashed process
// whose id came back) is removed first.
wxString CreateTempFile(const wxString& folder, const wxString& name);

// "qvx-log-" + process id + "." + CRC text of the login name.
wxString MakeRecordFileName();

// The folder a record file goes into: `folder` (the temp folder when empty)
// when only this user can write there. A shared folder (/tmp) would let
// another user take the names first, so else: for a folder that was `chosen`
// (-T, TMP or TEMP; not the /tmp of nobody's choice) a private folder made
// inside it, "qvx-" + the user id, which keeps the record on the disk chosen
// for it; then the user's cache folder ($XDG_CACHE_HOME, else ~/.cache) +
// "/qvx", made owner-only; then $XDG_RUNTIME_DIR when it is the user's own.
// The cache comes before the runtime folder because that one is a small memory
// file system, and a record may grow to 4 GiB. When none will do, or `folder`
// does not exist, `folder` itself. `why`, when given, is set for a chosen
// folder that is not the answer: which folder is used instead and why.
wxString ChooseRecordFolder(const wxString& folder, bool chosen, wxString* why = nullptr);

// The server's record file in ChooseRecordFolder(folder, chosen), made
// exclusively: MakeRecordFileName + "-" + 16 random hex digits, so nobody can
// take the name beforehand; a name that is taken gives way to another random
// one. Empty when none could be made.
wxString CreateRecordFile(const wxString& folder, bool chosen);

// True for the names that CreateRecordFile makes (and made in earlier
// versions: no suffix, or "-" and one or two digits), of any process and user.
bool IsRecordFileName(const wxString& name);

// Removes the record files of our own user that no live writer holds, in the
// folder and in ChooseRecordFolder(folder, chosen), where CreateRecordFile
// puts them; returns how many were removed.
int RemoveStaleRecordFiles(const wxString& folder, bool chosen);

} // namespace qvx::common

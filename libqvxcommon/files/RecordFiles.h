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

// The server's record file: CreateTempFile with MakeRecordFileName, and when a
// foreign file blocks that name, the same name with "-1", "-2", ... appended.
wxString CreateRecordFile(const wxString& folder);

// True for the names that CreateRecordFile makes, of any process and user.
bool IsRecordFileName(const wxString& name);

// Removes the record files of our own user in the folder that no live writer
// holds; returns how many were removed.
int RemoveStaleRecordFiles(const wxString& folder);

} // namespace qvx::common

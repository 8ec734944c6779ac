#pragma once

#include <string>

namespace qvx::server {

// The note that a stop signal leaves for the next start: one line per record,
// "saved" or "kept", a tab and the path. A line of an older note (a path
// alone) names a kept record.
std::string KeptRecordNoteLine(bool saved, const std::string& path);

// The paths of the note, each followed by a line feed: those that were saved
// under a name of their own, and those whose record file was only kept.
struct KeptRecordNote {
    std::string saved;
    std::string kept;
};
KeptRecordNote ReadKeptRecordNote(const std::string& text);

} // namespace qvx::server

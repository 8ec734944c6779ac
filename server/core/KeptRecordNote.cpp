/*
 * Tags each record path as saved or kept, one line per record, and sorts such lines back into two
 * path lists by the same tags.
 */
#include "server/core/KeptRecordNote.h"

#include <sstream>

namespace qvx::server {

namespace {

constexpr const char* kSaved = "saved\t";
constexpr const char* kKept = "kept\t";

bool TakePrefix(std::string& line, const std::string& prefix)
{
    if (line.compare(0, prefix.size(), prefix) != 0)
        return false;
    line.erase(0, prefix.size());
    return true;
}

} // namespace

std::string KeptRecordNoteLine(bool saved, const std::string& path)
{
    return (saved ? kSaved : kKept) + path + "\n";
}

KeptRecordNote ReadKeptRecordNote(const std::string& text)
{
    KeptRecordNote note;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // A note with CRLF line ends would otherwise leave the carriage return in the path.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (TakePrefix(line, kSaved)) {
            if (!line.empty())
                note.saved += line + "\n";
            continue;
        }
        // The result is not needed: an untagged line such as "/a/b" passes unchanged and counts as
        // kept.
        TakePrefix(line, kKept);
        if (!line.empty())
            note.kept += line + "\n";
    }
    return note;
}

} // namespace qvx::server

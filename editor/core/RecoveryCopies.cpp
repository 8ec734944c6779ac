/*
 * Pages travel as RecoveryCopy records: RecoveryCopyText joins a header and the text,
 * WriteRecoveryCopies stores the result under a free number, and FindRecoveryCopies reads it back
 * through ParseRecoveryCopy. Writing and finding share CopyFiles, so both agree on which names
 * count as copies. The folder is the only state between them, and nothing here deletes a copy.
 */
#include "editor/core/RecoveryCopies.h"

#include "editor/core/PathText.h"
#include "editor/core/ScriptFile.h"
#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

namespace qvx::editor {

const char* const kRecoveryFirstLine = "qvx_editor recovery copy 1";

namespace {

constexpr std::string_view kPrefix = ".recovered-";
constexpr std::string_view kSuffix = ".qvxrec";
// The first line and an encoded path of up to 4096 bytes.
constexpr std::size_t kMaxHeaderBytes = 64 + 3 * 4096;

// The number of a copy's file name, or 0 for any other name.
unsigned long CopyNumber(const std::string& name)
{
    // For ".recovered-12.qvxrec", 20 bytes less a prefix of 11 and a suffix of 7 leave the digits
    // "12". The length test comes first so that the subtraction for the suffix cannot wrap around.
    if (name.size() <= kPrefix.size() + kSuffix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0 ||
        name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return 0;
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    unsigned long number = 0;
    const auto [end, error] = std::from_chars(first, last, number);
    // Overflow or a stray character gives 0, and so does the number 0 itself, which is why
    // numbering starts at 1.
    return error == std::errc() && end == last ? number : 0;
}

std::string CopyFile(const std::string& folder, unsigned long number)
{
    return folder + "/" + std::string(kPrefix) + std::to_string(number) + std::string(kSuffix);
}

// Every copy's file in the folder with its number, by number.
std::vector<std::pair<unsigned long, std::string>> CopyFiles(const std::string& folder)
{
    std::vector<std::pair<unsigned long, std::string>> files;
    std::error_code error;
    // A folder that is missing or cannot be opened sets the error at once and gives an empty list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (const unsigned long number = CopyNumber(it->path().filename().string()); number != 0)
            files.emplace_back(number, it->path().string());
    // Directory order is arbitrary, and pairs sort by number first, so copy 2 comes before copy
    // 10.
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::string RecoveryCopyText(const RecoveryCopy& copy)
{
    // The encoding turns a line break in the path into "%0A", so the second line feed always ends
    // the header.
    return std::string(kRecoveryFirstLine) + "\n" + EncodePath(copy.path) + "\n" + copy.utf8;
}

bool ParseRecoveryCopy(std::string_view bytes, RecoveryCopy& copy)
{
    const std::size_t first = bytes.find('\n');
    if (first == std::string_view::npos || bytes.substr(0, first) != kRecoveryFirstLine)
        return false;
    const std::size_t second = bytes.find('\n', first + 1);
    if (second == std::string_view::npos)
        return false;
    const auto path = DecodePath(bytes.substr(first + 1, second - first - 1));
    if (!path || path->front() != '/')
        return false;
    const std::string_view text = bytes.substr(second + 1);
    if (text.size() > kMaxScriptBytes)
        return false;
    // The caller's copy is changed only once every test has passed.
    copy.path = *path;
    copy.utf8 = qvx::common::IsValidUtf8(text) ? std::string(text) : qvx::common::Cp1252ToUtf8(text);
    return true;
}

bool WriteRecoveryCopies(const std::string& templatesFolder, const std::vector<RecoveryCopy>& copies,
                         std::string& error)
{
    std::set<unsigned long> taken;
    for (const auto& [number, file] : CopyFiles(templatesFolder))
        taken.insert(number);
    std::error_code made;
    std::filesystem::create_directories(templatesFolder, made);
    bool ok = true;
    unsigned long number = 1;
    for (const RecoveryCopy& copy : copies) {
        // With 1 and 3 on disk, two new copies get 2 and 4. A number stays taken even when its
        // write fails.
        while (taken.count(number) != 0)
            ++number;
        taken.insert(number);
        std::string reason;
        const std::string file = CopyFile(templatesFolder, number);
        if (!qvx::common::WriteFileAtomically(file, RecoveryCopyText(copy), reason)) {
            error += (error.empty() ? "" : "; ") + file + ": " + reason;
            ok = false;
        }
    }
    return ok;
}

FoundCopies FindRecoveryCopies(const std::string& templatesFolder)
{
    FoundCopies found;
    for (const auto& [number, file] : CopyFiles(templatesFolder)) {
        // Refused files do not count towards the limit.
        if (found.copies.size() == kMaxRecoveryCopies)
            break;
        std::error_code error;
        // A fifo or a device under the name would block or never end.
        if (!std::filesystem::is_regular_file(file, error)) {
            found.refused.push_back(file + ": is no regular file");
            continue;
        }
        // The header gets its own allowance, so a script of the largest size still fits;
        // ParseRecoveryCopy checks the text's size by itself.
        const qvx::common::WholeFile whole =
            qvx::common::ReadWholeFile(file, kMaxScriptBytes + kMaxHeaderBytes);
        RecoveryCopy copy;
        if (!whole.ok) {
            found.refused.push_back(file + ": " + whole.error);
            continue;
        }
        if (!ParseRecoveryCopy(whole.bytes, copy)) {
            found.refused.push_back(file + ": is no recovery copy of the editor");
            continue;
        }
        // Both lists grow together, so files[i] belongs to copies[i].
        found.copies.push_back(std::move(copy));
        found.files.push_back(file);
    }
    return found;
}

} // namespace qvx::editor

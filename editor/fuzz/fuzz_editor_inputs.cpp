// The file channel, the names it delivers, the file list, the recovery
// copies, the state's names and the searches over hostile bytes: no crash, no
// name that leaves the templates folder, and a replacement by the same text
// changes nothing but, without match case, the case of what it matched.
#include "editor/core/EditorKeywords.h"
#include "editor/core/FileChannel.h"
#include "editor/core/FileList.h"
#include "editor/core/PathText.h"
#include "editor/core/RecoveryCopies.h"
#include "editor/core/ScriptPaths.h"
#include "editor/core/TextSearch.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace qvx::editor;

namespace {

void CheckBelowTemplates(const std::string& path)
{
    const std::string prefix = "/t/Templates/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        std::abort();
    const std::string rest = "/" + path.substr(prefix.size()) + "/";
    if (rest.find("/../") != std::string::npos || rest.find('\0') != std::string::npos)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // The channel, cut into reads at the first byte's rhythm.
    FileChannelReader reader;
    const std::size_t step = size == 0 ? 1 : 1 + data[0] % 64;
    for (std::size_t at = 0; at < size; at += step)
        for (const std::string& name : reader.Feed(bytes.data() + at, std::min(step, size - at)))
            if (const auto path = ResolveScriptName("/t/Templates", name))
                CheckBelowTemplates(*path);
    if (const auto path = WizardScriptPath("/t/Templates", "DataView", std::string(bytes.substr(0, 64))))
        CheckBelowTemplates(*path);

    FileListFromText(bytes);
    // A recovery copy reads back only with an absolute path; the state's
    // names come back as they were written.
    RecoveryCopy copy;
    if (ParseRecoveryCopy(bytes, copy) && (copy.path.empty() || copy.path.front() != '/'))
        std::abort();
    const std::vector<std::string> names = DecodePathList(bytes);
    if (DecodePathList(EncodePathList(names)) != names)
        std::abort();
    for (const std::string& name : names)
        if (const auto path = ResolveScriptName("/t/Templates", name))
            CheckBelowTemplates(*path);
    ScanEditorKeywords(bytes);
    TabColourOf(std::string(bytes));

    // A search text from the first bytes, searched in the rest.
    const std::size_t cut = size == 0 ? 0 : data[0] % 8;
    const std::string_view what = bytes.substr(0, std::min(cut, size));
    const std::string_view text = bytes.substr(what.size());
    const unsigned flags = size > 1 ? data[1] & 0x0F : 0;
    // Matched exactly, the same text in its place changes nothing; matched
    // without case, only the case of the matches may change.
    if (ReplaceAll(text, what, what, flags | kFindMatchCase) != text)
        std::abort();
    if (ReplaceAll(text, what, what, flags).size() != text.size())
        std::abort();
    if (const auto match = FindForward(text, what, flags, 0)) {
        if (match->end > text.size() || match->end - match->start != what.size())
            std::abort();
        FindNext(text, what, flags, *match);
    }
    // Replace on any selection, inside the text or past it: only a match is
    // replaced, and the next selection lies inside the text as replaced.
    const std::size_t start = size > 2 ? data[2] : 0;
    const TextMatch selection{start, start + (size > 3 ? data[3] % 8 : 0)};
    const ReplaceStep replaceStep = PlanReplace(text, what, "xy", flags, selection);
    if (replaceStep.replace && !IsMatch(text, what, flags, selection))
        std::abort();
    const std::size_t length = replaceStep.replace ? text.size() - what.size() + 2 : text.size();
    if (replaceStep.next && (replaceStep.next->end > length || replaceStep.next->start > replaceStep.next->end))
        std::abort();
    return 0;
}

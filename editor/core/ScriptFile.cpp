#include "editor/core/ScriptFile.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"

namespace qvx::editor {

LoadedScript LoadScriptFile(const std::string& path)
{
    LoadedScript script;
    qvx::common::WholeFile file = qvx::common::ReadWholeFile(path, kMaxScriptBytes);
    if (!file.ok) {
        script.error = file.error;
        return script;
    }
    script.ok = true;
    script.converted = !qvx::common::IsValidUtf8(file.bytes);
    script.utf8 = script.converted ? qvx::common::Cp1252ToUtf8(file.bytes) : std::move(file.bytes);
    return script;
}

bool SaveScriptFile(const std::string& path, const std::string& utf8, std::string& error)
{
    return qvx::common::WriteFileAtomically(path, utf8, error);
}

} // namespace qvx::editor

/*
 * Loading decodes through ReadScriptText and then converts what is still not valid UTF-8, while
 * saving writes the given bytes without checking them.
 */
#include "editor/core/ScriptFile.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "libqvxcommon/files/AtomicFile.h"

namespace qvx::editor {

LoadedScript LoadScriptFile(const std::string& path)
{
    LoadedScript script;
    qvx::app::ScriptFile file = qvx::app::ReadScriptText(path);
    if (!file.ok) {
        script.error = file.error;
        return script;
    }
    script.ok = true;
    // Must be tested before the next line, which may move file.text away.
    script.converted = !qvx::common::IsValidUtf8(file.text);
    script.utf8 = script.converted ? qvx::common::Cp1252ToUtf8(file.text) : std::move(file.text);
    return script;
}

bool SaveScriptFile(const std::string& path, const std::string& utf8, std::string& error)
{
    return qvx::common::WriteFileAtomically(path, utf8, error);
}

} // namespace qvx::editor

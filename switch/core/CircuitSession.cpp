/*
 * Ties an editor's circuit to a file path. A load or save takes over the path only after the file
 * work has succeeded. Restoring the autosave runs through Open and then puts the former path back,
 * and the answer "Save" runs through Save. Open and New do not ask about unsaved changes
 * themselves, so a caller has to ask MayReplaceCircuit first.
 */
#include "switch/core/CircuitSession.h"

#include "switch/model/CircuitFile.h"

namespace qvx::app::sw {

namespace {

std::string BaseName(const std::string& path)
{
    // A path that ends in "/" gives an empty name.
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string CircuitSession::FileTitle() const
{
    return BaseName(fileName_);
}

bool CircuitSession::Open(const std::string& path, std::string& error)
{
    CircuitFileText file = ReadCircuitFile(path);
    if (!file.ok) {
        error = file.error;
        return false;
    }
    // The old circuit is dropped only from here on, when the new text is already in memory.
    editor_.NewCircuit();
    editor_.GetCircuit().ClearHistory();
    editor_.GetCircuit().MarkSaved();
    editor_.LoadCircuitText(file.text);
    editor_.SetMode(SchematicEditor::kModeEdit);
    fileName_ = path;
    return true;
}

bool CircuitSession::Save(const std::string& path, std::string& error)
{
    if (!WriteCircuitFile(path, editor_.GetCircuit().GetCircuitText(), error))
        return false;
    editor_.GetCircuit().MarkSaved();
    fileName_ = path;
    return true;
}

bool CircuitSession::RestoreAutosave(const std::string& path)
{
    std::string error;
    // Copied because Open overwrites the name on success.
    const std::string kept = fileName_;
    if (!Open(path, error))
        return false;
    fileName_ = kept;
    return true;
}

bool CircuitSession::WriteAutosave(const std::string& path, std::string& error) const
{
    return WriteCircuitFile(path, editor_.GetCircuit().GetCircuitText(), error);
}

void CircuitSession::New()
{
    editor_.NewCircuit();
    fileName_.clear();
}

void CircuitSession::StartWithDefaultCircuit()
{
    New();
    editor_.LoadDefaultCircuit();
    // Loading the default circuit leaves it modified, so both resets have to follow it.
    editor_.GetCircuit().ClearHistory();
    editor_.GetCircuit().MarkSaved();
    editor_.SetMode(SchematicEditor::kModeEdit);
}

bool CircuitSession::MayReplaceCircuit(const Questions& questions)
{
    if (!editor_.GetCircuit().IsModified())
        return true;
    switch (questions.ask()) {
        case Answer::Cancel: return false;
        case Answer::Discard: return true;
        case Answer::Save: break;
    }
    const std::string path = questions.chooseSavePath();
    if (path.empty())
        return false;
    std::string error;
    if (Save(path, error))
        return true;
    // Only this callback may be left empty; a modified circuit needs ask, and the answer "Save"
    // needs chooseSavePath.
    if (questions.reportSaveError)
        questions.reportSaveError(path, error);
    return false;
}

std::string WithCircuitExtension(const std::string& path)
{
    const std::string name = BaseName(path);
    // A dot in the folder does not count: "/tmp/a.b/test" gets the extension, "/tmp/test.txt"
    // stays as it is.
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + kCircuitExtension;
}

} // namespace qvx::app::sw

#pragma once

#include "switch/model/SchematicEditor.h"

#include <functional>
#include <string>

namespace qvx::app::sw {

// The circuit file behind the editor: its name, loading and saving, the autosave
// and the question about unsaved changes. A failed load or save never touches the
// circuit or the name, so a later Save cannot write an empty circuit over a file.
class CircuitSession {
public:
    explicit CircuitSession(SchematicEditor& editor) : editor_(editor) {}

    // The full path; empty while the circuit has no file (also after an autosave
    // was restored: the autosave is never the circuit's file).
    const std::string& FileName() const { return fileName_; }
    // "name.qvxdrw", or empty.
    std::string FileTitle() const;

    // Reads the file first; only when it could be read is the circuit replaced
    // (history cleared, marked saved, edit mode) and the path taken as the name.
    // A circuit text with refused records still loads what it can (the status line
    // names the refusals). False with the reason in error when nothing was read.
    bool Open(const std::string& path, std::string& error);
    // Writes through a temporary file and a rename; on success the circuit is
    // marked saved and the path becomes its name.
    bool Save(const std::string& path, std::string& error);

    // The circuit of the last run, as an untitled circuit (no file name, not
    // modified); false, and the canvas left as it is, when there is none.
    bool RestoreAutosave(const std::string& path);
    // Writes the circuit to the autosave file; the name and saved state stay.
    bool WriteAutosave(const std::string& path, std::string& error) const;

    // The canvas emptied, no file name.
    void New();
    // The factory circuit as a fresh untitled circuit: not modified, nothing to undo.
    void StartWithDefaultCircuit();

    enum class Answer { Save, Discard, Cancel };
    struct Questions {
        // The unsaved-changes question.
        std::function<Answer()> ask;
        // A file for "save first"; empty when cancelled.
        std::function<std::string()> chooseSavePath;
        // A save failed: tell the user why.
        std::function<void(const std::string& path, const std::string& error)> reportSaveError;
    };
    // Whether a command that replaces the circuit may go on: at once without
    // unsaved changes; else by the answer. "Save" goes on only when the circuit
    // was written; a cancelled file choice or a failed save keeps the circuit.
    bool MayReplaceCircuit(const Questions& questions);

private:
    SchematicEditor& editor_;
    std::string fileName_;
};

// "circuit.qvxdrw" and the like: the name gets the circuit extension when it has none.
std::string WithCircuitExtension(const std::string& path);
inline constexpr const char* kCircuitExtension = "qvxdrw";

} // namespace qvx::app::sw

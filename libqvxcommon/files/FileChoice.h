#pragma once

#include <functional>
#include <string>

namespace qvx::common {

// How a save chooser puts its extension on the name the user typed. The
// letters are compared case-sensitively, so "X.QVXLOG" is not "X.qvxlog".
enum class ExtensionRule {
    Replace, // another extension is replaced, a missing one added: trace.txt -> trace.qvxlog
    Append, // anything else gets "." and the extension behind it: trace.txt -> trace.txt.qvxlog
};

// What a save chooser decided.
struct SaveChoice {
    enum class Outcome {
        Save, // write `path`
        Cancelled, // no name, or the user kept the existing file
        Refused, // the folder cannot be written: `reason` says why
    };
    Outcome outcome = Outcome::Cancelled;
    std::string path;
    std::string reason;

    bool IsSave() const { return outcome == Outcome::Save; }
};

// The decisions of a file chooser without the chooser, so the programs' open
// and save flows run (and are tested) without a window:
// - a save kind forces its extension onto the chosen name *before* anything
//   else looks at the name, so the overwrite question is asked about the file
//   that will be written, never about the name as typed;
// - it asks that one question itself (the chooser's own prompt stays off, or
//   it would ask about another name, or twice);
// - it checks that the choice can be used: an open kind needs a readable
//   file, a save kind a folder it may write in;
// - it remembers the folder of the last choice for the whole process, so the
//   next chooser of any kind starts there while that folder is still usable.
class FileChoice {
public:
    enum class Mode { Open, Save };

    // extension without its dot ("qvxlog"); empty: nothing is forced.
    FileChoice(Mode mode, std::string extension, ExtensionRule rule = ExtensionRule::Replace);

    Mode GetMode() const { return mode_; }
    const std::string& Extension() const { return extension_; }

    // The chosen name with the extension forced (save kinds; open kinds keep the name).
    std::string ForcedPath(const std::string& chosen) const;

    // Open: the file exists and can be read. Save: its folder exists and can be
    // written; an existing file must be a file we may write.
    bool IsUsable(const std::string& path, std::string* reason = nullptr) const;

    // The whole save decision for the name a chooser returned: the extension
    // forced; a folder that cannot be written refused; when the file exists,
    // `confirmOverwrite` (path) asked once: false keeps the file. The folder of
    // a decided path is remembered.
    SaveChoice DecideSave(const std::string& chosen,
                          const std::function<bool(const std::string& path)>& confirmOverwrite) const;
    // The open decision: the path when it is usable (its folder remembered), else empty.
    std::string DecideOpen(const std::string& chosen) const;

    // Where a chooser of this kind starts: the remembered folder while it
    // exists and allows this kind's access (read for open, write for save),
    // else `fallback`.
    std::string StartFolder(const std::string& fallback) const;

    // The process-wide remembered folder ("" at start).
    static const std::string& RememberedFolder();
    static void RememberFolderOf(const std::string& path);
    static void ForgetFolder();

private:
    Mode mode_;
    std::string extension_;
    ExtensionRule rule_;
};

} // namespace qvx::common

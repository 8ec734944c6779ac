#pragma once

#include "libqvxcommon/files/FileChoice.h"
#include "server/core/RecordActions.h"

#include <functional>
#include <string>

namespace qvx::server {

// The decisions of the server's file dialog for projects and record files,
// without the dialog: where it starts, what it proposes and shows, and what a
// chosen name becomes (the extension forced before the overwrite question for
// the save kinds, a readable file for the open kinds, a writable folder for the
// save kinds, the folder remembered for the next dialog of any kind).
class FileDialogRules {
public:
    explicit FileDialogRules(FileKind kind);

    FileKind Kind() const { return kind_; }
    bool IsSave() const { return kind_ == FileKind::SaveProject || kind_ == FileKind::SaveRecord; }
    // "record.qvxprj", "record.qvxlog" for the save kinds, empty for the others.
    std::string DefaultName() const;
    // "*.qvxprj" or "*.qvxlog".
    std::string Wildcard() const;
    // The examples always start in their folder; the others in the remembered
    // folder while it allows their access, else on the desktop.
    std::string StartFolder(const std::string& desktop, const std::string& examplesFolder) const;

    // The path to use for what the user chose; empty when nothing is to be
    // done (refused, or the user kept an existing file). `confirmOverwrite`
    // is asked once, about the file that will be written.
    std::string Decide(const std::string& chosen, const std::function<bool(const std::string&)>& confirmOverwrite,
                       std::string* reason = nullptr) const;

private:
    FileKind kind_;
    common::FileChoice choice_;
};

} // namespace qvx::server

/*
 * Applies the rules for choosing a project or record file, with the file kind fixed at
 * construction. The kind selects the extension and sets up a FileChoice for opening or saving,
 * which then does the path checks. A dialog takes folder, name and wildcard from here first and
 * passes the user's choice to Decide, whose empty result means that no file is to be used.
 */
#include "server/core/FileDialogRules.h"

#include "libqvxcommon/core/AppConstants.h"

namespace qvx::server {

namespace {

// Returned without a dot; DefaultName and Wildcard put their own in front.
std::string ExtensionOf(FileKind kind)
{
    const auto& constants = common::AppConstants::Instance();
    // Every kind not named here is treated as a record.
    const bool project =
        kind == FileKind::OpenProject || kind == FileKind::SaveProject || kind == FileKind::OpenExample;
    return (project ? constants.ProjectExtension() : constants.RecordExtension()).utf8_string();
}

common::FileChoice MakeChoice(FileKind kind)
{
    const bool save = kind == FileKind::SaveProject || kind == FileKind::SaveRecord;
    // Open kinds take the name as chosen; save kinds force their extension.
    return common::FileChoice(save ? common::FileChoice::Mode::Save : common::FileChoice::Mode::Open,
                              save ? ExtensionOf(kind) : std::string());
}

} // namespace

FileDialogRules::FileDialogRules(FileKind kind) : kind_(kind), choice_(MakeChoice(kind)) {}

std::string FileDialogRules::DefaultName() const
{
    return IsSave() ? "record." + ExtensionOf(kind_) : std::string();
}

std::string FileDialogRules::Wildcard() const
{
    return "*." + ExtensionOf(kind_);
}

std::string FileDialogRules::StartFolder(const std::string& desktop, const std::string& examplesFolder) const
{
    if (kind_ == FileKind::OpenExample)
        return examplesFolder;
    return choice_.StartFolder(desktop);
}

std::string FileDialogRules::Decide(const std::string& chosen,
                                    const std::function<bool(const std::string&)>& confirmOverwrite,
                                    std::string* reason) const
{
    // An empty choice ends here without touching reason.
    if (chosen.empty())
        return {};
    if (IsSave()) {
        const common::SaveChoice decision = choice_.DecideSave(chosen, confirmOverwrite);
        // For the save kinds reason is overwritten on success as well; for the open kinds it is
        // written only on a refusal.
        if (reason)
            *reason = decision.reason;
        return decision.IsSave() ? decision.path : std::string();
    }
    std::string why;
    if (!choice_.IsUsable(chosen, &why)) {
        if (reason)
            *reason = why;
        return {};
    }
    // Only a file that passed IsUsable gets this far.
    return choice_.DecideOpen(chosen);
}

} // namespace qvx::server

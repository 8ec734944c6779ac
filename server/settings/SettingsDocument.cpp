/*
 * Builds the command lines for the views and the script editor from the texts stored in a project,
 * and hands the view starts to a launcher. A stored argument text is split into separate
 * arguments, which are joined with the program path, the server's process id and its language
 * option. View names must be in a fixed list, and a refused name gives an empty command that the
 * callers check for. ReopenViews queues the views of a session, while LaunchView starts a single
 * one at once.
 */
#include "server/settings/SettingsDocument.h"

#include "libqvxcommon/core/ArgumentText.h"
#include "libqvxcommon/files/FilePaths.h"
#include "server/settings/SettingsTrace.h"

#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace qvx::app {

namespace {

// An empty folder becomes "/", so a program name can be appended directly in each case.
std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder.push_back('/');
    return folder;
}

// Puts "-l" + the language in place of any language option of the arguments,
// written joined ("-l2") or apart ("-l", "2").
void SetLanguageArgument(std::vector<std::string>& argv, int language)
{
    // Without a server language, a language option stored in the arguments stays in force.
    if (language != 1 && language != 2)
        return;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        const std::string& arg = argv[i];
        // The value after a separate "-l" goes too. If "-l" is the last argument, the extra step
        // just ends the loop.
        if (arg == "-l") {
            ++i; // its value
            continue;
        }
        // Only digits and minus signs may follow for a joined option, so other arguments with the
        // same start survive: with language 2, "-x77", "-l", "1", "-log" turns into "-x77",
        // "-log", "-l2".
        if (arg.size() > 2 && arg.compare(0, 2, "-l") == 0 &&
            arg.find_first_not_of("-0123456789", 2) == std::string::npos)
            continue;
        kept.push_back(arg);
    }
    kept.push_back("-l" + std::to_string(language));
    argv = std::move(kept);
}

} // namespace

SettingsDocument::SettingsDocument(ViewLauncher* launcher, int format)
    : SettingsDocument(launcher, format, qvx::common::GetProgramFolder().utf8_string())
{
}

SettingsDocument::SettingsDocument(ViewLauncher* launcher, int format, const std::string& programFolder)
    : store_(std::make_unique<PropertyStore>(format)), launcher_(launcher), folder_(WithTrailingSlash(programFolder)),
      processId_(std::to_string(static_cast<unsigned long>(::getpid())))
{
}

SettingsDocument::~SettingsDocument() = default;

const std::vector<std::string>& SettingsDocument::ViewPrograms()
{
    static const std::vector<std::string> names{"qvx_check",    "qvx_dump",   "qvx_log",
                                                "qvx_protocol", "qvx_signal", "qvx_switch"};
    return names;
}

bool SettingsDocument::IsViewProgram(const std::string& name)
{
    const auto& names = ViewPrograms();
    // The whole name must match, so a name with a path in it is not found and leads to no command.
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool SettingsDocument::ListChildren(const std::string& key)
{
    // A diagnostic: into the trace, not onto standard output.
    for (const std::string& child : store_->Children(key))
        SettingsTrace(key + '.' + child);
    return true;
}

bool SettingsDocument::ListChildren(const std::string& key, std::ostream& out)
{
    for (const std::string& child : store_->Children(key))
        out << key << '.' << child << '\n';
    out.flush();
    // A missing key is no error: it prints nothing and the result is still true.
    return true;
}

std::vector<std::string> SettingsDocument::BuildViewCommand(const std::string& viewName,
                                                            const std::string& arguments) const
{
    if (!IsViewProgram(viewName)) {
        SettingsTrace("View refused: \"" + viewName + "\" is not a view program");
        return {};
    }
    std::vector<std::string> argv{folder_ + viewName + GetExeSuffix(), "-x" + processId_};
    for (auto& arg : qvx::common::SplitArgumentText(arguments))
        argv.push_back(std::move(arg));
    // This comes after the stored arguments are added, because a language option among them has to
    // be replaced.
    SetLanguageArgument(argv, language_);
    return argv;
}

std::vector<std::string> SettingsDocument::BuildEditorCommand(const std::string& scriptPath) const
{
    return BuildEditorCommand(scriptPath, store_->GetString("ViewDefaults.qvx_editor.args"));
}

std::vector<std::string> SettingsDocument::BuildEditorCommand(const std::string& scriptPath,
                                                              const std::string& arguments) const
{
    std::vector<std::string> argv{folder_ + "qvx_editor" + GetExeSuffix()};
    for (auto& arg : qvx::common::SplitArgumentText(arguments))
        argv.push_back(std::move(arg));
    argv.push_back("-x" + processId_);
    SetLanguageArgument(argv, language_);
    // The path goes in after the language step, which would otherwise drop a script whose name
    // looks like "-l2". It is not split, so blanks in it do no harm.
    if (!scriptPath.empty())
        argv.push_back(scriptPath);
    return argv;
}

int SettingsDocument::ReopenViews()
{
    std::vector<LaunchRequest> requests;
    const std::vector<std::string> children = store_->Children("OpenViews");
    for (const std::string& child : children) {
        // The limit counts accepted views; refused names in the list do not use it up.
        if (requests.size() == kMaxReopenedViews) {
            SettingsTrace("Views not started: the project lists more than " + std::to_string(kMaxReopenedViews));
            std::cerr << "qvx_serv: the project lists " << children.size() << " views; only the first "
                      << kMaxReopenedViews << " are started\n";
            break;
        }
        const std::string arguments = store_->GetString("OpenViews." + child + ".args");
        // The program name ends at the first colon, so "qvx_log:2" starts qvx_log, while the
        // arguments are looked up under the full child name. Without a colon the whole name is
        // taken.
        const std::string viewName = child.substr(0, child.find(':'));
        auto argv = BuildViewCommand(viewName, arguments);
        if (!argv.empty())
            requests.push_back(LaunchRequest{std::move(argv)});
    }
    // Every view started again reports itself under its new process id.
    store_->Remove("OpenViews");
    // Without a launcher nothing is queued, but "OpenViews" is removed and the count returned all
    // the same.
    if (launcher_ != nullptr) {
        for (const auto& request : requests)
            launcher_->QueueView(request);
    }
    return static_cast<int>(requests.size());
}

bool SettingsDocument::LaunchView(const std::string& viewName)
{
    // The name is checked inside BuildViewCommand, so an unknown one ends in an empty command and
    // false.
    auto argv = BuildViewCommand(viewName, store_->GetString("ViewDefaults." + viewName + ".args"));
    if (argv.empty() || launcher_ == nullptr)
        return false;
    return launcher_->StartView(LaunchRequest{std::move(argv)});
}

} // namespace qvx::app

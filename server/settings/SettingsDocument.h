#pragma once

#include "server/settings/PropertyStore.h"
#include "server/settings/ViewLauncher.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace qvx::app {

// A project or defaults document: a property store plus what the server needs
// to start the views it lists.
class SettingsDocument {
public:
    // The views start from the program folder; tests name another one.
    SettingsDocument(ViewLauncher* launcher, int format = PropertyStore::Info);
    SettingsDocument(ViewLauncher* launcher, int format, const std::string& programFolder);
    ~SettingsDocument();

    SettingsDocument(const SettingsDocument&) = delete;
    SettingsDocument& operator=(const SettingsDocument&) = delete;

    std::string GetString(const std::string& key) const { return store_->GetString(key); }
    void PutString(const std::string& key, const std::string& value) { store_->PutString(key, value); }
    int Remove(const std::string& key) { return store_->Remove(key); }
    bool Load(const std::string& fileName) { return store_->Load(fileName); }
    bool Save(const std::string& fileName) { return store_->Save(fileName); }

    PropertyStore& Store() { return *store_; }
    const PropertyStore& Store() const { return *store_; }

    // Diagnostic: one line "key.child" per child of the key.
    bool ListChildren(const std::string& key);
    bool ListChildren(const std::string& key, std::ostream& out);

    // Programs carry no suffix on this system.
    static std::string GetExeSuffix() { return {}; }

    // The folder views start from, with a trailing "/".
    const std::string& Folder() const { return folder_; }
    const std::string& ProcessIdText() const { return processId_; }
    // Tests stand in for another server.
    void SetProcessIdText(const std::string& text) { processId_ = text; }
    // The server's -l (1 English, 2 German): every program started from here
    // gets it, in place of any it stored; 0 leaves each to the system's.
    void SetLanguageOption(int language) { language_ = language; }

    // Queues one start per view listed under "OpenViews" (in document order),
    // removes "OpenViews" and returns the number queued. Names that are not
    // views of the tool chain are refused with a trace line.
    // At most kMaxReopenedViews are started (a warning tells of the rest).
    int ReopenViews();
    static constexpr std::size_t kMaxReopenedViews = 32;

    // Starts the view with its stored default arguments; false when the name is
    // not a view of the tool chain or the start failed.
    bool LaunchView(const std::string& viewName);

    // The start of one view: program folder + name, "-x" + process id, then the
    // stored argument text split at blanks, then the server's language option
    // (when it has one). Empty when the name is refused.
    std::vector<std::string> BuildViewCommand(const std::string& viewName, const std::string& arguments) const;

    // The start of the script editor (the server feeds it further files through
    // its standard input): its stored default arguments, "-x" + process id, the
    // server's language option, then the script path as one argument when there
    // is one.
    std::vector<std::string> BuildEditorCommand(const std::string& scriptPath) const;
    // The same with the argument text the editor last reported (a session's).
    std::vector<std::string> BuildEditorCommand(const std::string& scriptPath, const std::string& arguments) const;

    // The programs that documents may start: the tool chain's views. The script
    // editor is started only by the server's editor path.
    static bool IsViewProgram(const std::string& name);
    static const std::vector<std::string>& ViewPrograms();

private:
    std::unique_ptr<PropertyStore> store_;
    ViewLauncher* launcher_;
    std::string folder_;
    std::string processId_;
    int language_ = 0;
};

} // namespace qvx::app

#pragma once

#include <set>
#include <string>
#include <vector>

namespace qvx::app {
class SettingsDocument;
}

namespace qvx::server {

// What the list needs to know of the processes behind its entries.
class ViewProcessQuery {
public:
    virtual ~ViewProcessQuery() = default;
    // A view of this server runs as process `pid` of program `program`.
    virtual bool IsRunning(long pid, const std::string& program) = 0;
    // This server started or saw process `pid` (an entry of a loaded project
    // names a process of an earlier server, which is never ours).
    virtual bool IsKnown(long pid) = 0;
};

// The "OpenViews" entries of the project ("OpenViews." + program + ":" + pid,
// the arguments below ".args"): exactly the views that are open, and those
// that the server closed (its close of all views, a tape loop, a project
// change, the end) and has not started again. A view the user closed goes;
// a view of ours that ended without the server closing it (it crashed, it was
// killed) goes at the next look; a view started again replaces its entry.
class OpenViewList {
public:
    // One view to start again: the program and its stored argument text.
    struct Start {
        std::string program;
        std::string arguments;
        friend bool operator==(const Start&, const Start&) = default;
    };

    OpenViewList(app::SettingsDocument& project, ViewProcessQuery& processes) : project_(project), processes_(processes)
    {
    }

    // A view's state report (message 1). A process whose entry was replaced by
    // a new start is not listed again by a report that comes late.
    void Report(const std::string& program, long pid, const std::string& arguments);
    // The user closed the view (message 2).
    void Closed(const std::string& program, long pid);
    // The server is about to close its views: what runs now stays listed
    // after it went; entries of views that ended before go.
    void ServerClosesViews();
    // Drops the entries of views of ours that ended without the server closing them.
    void DropEnded();
    // "Reopen closed views": the listed views that do not run, in the
    // project's order; their entries go (each new process reports itself).
    // A program of which one instance runs at most (the switch editor, the
    // script editor) is not started again while one runs. At most
    // SettingsDocument::kMaxReopenedViews start; all the closed entries go.
    std::vector<Start> TakeClosed();

    // "program:PID" (eight upper-case hexadecimal digits) and back.
    static std::string Key(const std::string& program, long pid);
    static bool ParseKey(const std::string& key, std::string& program, long& pid);
    static bool IsSingleInstance(const std::string& program);

private:
    std::string Path(const std::string& key) const { return "OpenViews." + key; }

    app::SettingsDocument& project_;
    ViewProcessQuery& processes_;
    // Entries of views the server closed (kept although their process ended).
    std::set<std::string> closedByServer_;
    // Processes whose entry a new start replaced.
    std::set<long> replaced_;
};

} // namespace qvx::server

/*
 * Keeps the project's list of open views in step with the processes behind it, so that closed
 * views can be started again. Reports add entries and a close by the user removes them.
 * ServerClosesViews marks the running ones, which protects them when DropEnded clears out views
 * that ended by themselves. TakeClosed then hands out the entries that do not run and removes
 * them. The marks and the replaced process numbers live only in this object, while the entries
 * live in the project.
 */
#include "server/core/OpenViewList.h"

#include "server/settings/SettingsDocument.h"

#include <cstdio>
#include <iostream>

namespace qvx::server {

namespace {

constexpr const char* kOpenViews = "OpenViews";

} // namespace

std::string OpenViewList::Key(const std::string& program, long pid)
{
    // The mask keeps the number at eight digits, the length ParseKey demands: process 4660 of
    // qvx_switch gives "qvx_switch:00001234".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%08lX", static_cast<unsigned long>(pid) & 0xFFFFFFFFul);
    return program + ":" + digits;
}

bool OpenViewList::ParseKey(const std::string& key, std::string& program, long& pid)
{
    const std::size_t colon = key.find(':');
    if (colon == std::string::npos || colon == 0 || key.size() - colon - 1 != 8)
        return false;
    unsigned long value = 0;
    for (std::size_t i = colon + 1; i < key.size(); ++i) {
        const char c = key[i];
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            return false;
        value = value * 16 + static_cast<unsigned long>(digit);
    }
    // The outputs are written only after the whole key has passed, so a refused key leaves the
    // caller's values alone.
    program = key.substr(0, colon);
    pid = static_cast<long>(value);
    return true;
}

bool OpenViewList::IsSingleInstance(const std::string& program)
{
    return program == "qvx_switch" || program == "qvx_editor";
}

void OpenViewList::Report(const std::string& program, long pid, const std::string& arguments)
{
    // A late report of a process that ended is no view; one that runs under
    // that number now is a new process.
    if (replaced_.count(pid) != 0) {
        if (!processes_.IsRunning(pid, program))
            return;
        replaced_.erase(pid);
    }
    project_.PutString(Path(Key(program, pid)) + ".args", arguments);
}

void OpenViewList::Closed(const std::string& program, long pid)
{
    const std::string key = Key(program, pid);
    project_.Remove(Path(key));
    closedByServer_.erase(key);
}

void OpenViewList::DropEnded()
{
    for (const std::string& key : project_.Store().Children(kOpenViews)) {
        std::string program;
        long pid = 0;
        if (!ParseKey(key, program, pid))
            continue; // not ours to judge: a name that is no view starts nothing
        // An entry stays if the server closed its view, if its process belongs to an earlier
        // server, or if it still runs.
        if (closedByServer_.count(key) != 0 || !processes_.IsKnown(pid) || processes_.IsRunning(pid, program))
            continue;
        project_.Remove(Path(key));
    }
}

void OpenViewList::ServerClosesViews()
{
    // Must run while the views are still up: only a running process gets the mark, and one that
    // ended unmarked is dropped at the next look.
    DropEnded();
    for (const std::string& key : project_.Store().Children(kOpenViews)) {
        std::string program;
        long pid = 0;
        if (ParseKey(key, program, pid) && processes_.IsRunning(pid, program))
            closedByServer_.insert(key);
    }
}

std::vector<OpenViewList::Start> OpenViewList::TakeClosed()
{
    DropEnded();
    struct Entry {
        std::string key, program;
        long pid;
        bool running;
    };
    // All entries are looked at before any is started, because a running single-instance program
    // may stand behind its closed entry in the list.
    std::vector<Entry> entries;
    std::set<std::string> runningPrograms;
    for (const std::string& key : project_.Store().Children(kOpenViews)) {
        Entry entry{key, key.substr(0, key.find(':')), 0, false};
        if (ParseKey(key, entry.program, entry.pid))
            entry.running = processes_.IsRunning(entry.pid, entry.program);
        if (entry.running)
            runningPrograms.insert(entry.program);
        entries.push_back(std::move(entry));
    }
    std::vector<Start> starts;
    for (const Entry& entry : entries) {
        if (entry.running)
            continue;
        // The arguments must be read before the entry is removed. Removal comes before the checks
        // below, so an entry that is not started goes as well.
        const std::string arguments = project_.GetString(Path(entry.key) + ".args");
        project_.Remove(Path(entry.key));
        closedByServer_.erase(entry.key);
        // Only a process of this server can still send a late report; Report holds it back by this
        // mark.
        if (processes_.IsKnown(entry.pid))
            replaced_.insert(entry.pid);
        // One instance at most: a second one would only refuse to start.
        if (IsSingleInstance(entry.program) && !runningPrograms.insert(entry.program).second)
            continue;
        // A project is a file of anyone's: it starts a bounded number of programs.
        if (starts.size() == app::SettingsDocument::kMaxReopenedViews) {
            std::cerr << "qvx_serv: the project lists more views than " << app::SettingsDocument::kMaxReopenedViews
                      << "; the others are not started\n";
            continue;
        }
        starts.push_back({entry.program, arguments});
    }
    return starts;
}

} // namespace qvx::server

#pragma once

#include <functional>
#include <map>
#include <string>

namespace qvx::server {

// What the views answer to the server's close when they ask their user first
// (the script editor with unsaved text): control message 4 with "asking"
// while the question is open, "kept" when the user kept the view. A close
// waits for the answer as long as the view asks; a view that was kept runs
// on as one of the server's views.
class CloseQuestions {
public:
    // Whether a process still runs.
    using Alive = std::function<bool(long pid)>;

    explicit CloseQuestions(Alive alive) : alive_(std::move(alive)) {}

    // Any control message; only code 4 counts.
    void Note(const std::string& message);
    // A new close of the views: answers of an earlier one no longer count.
    void StartClose();
    // A view that still runs is asking its user.
    bool Asking();
    // Views that still run and kept open since StartClose.
    int Kept();
    bool WasKept(long pid);

private:
    enum class State { Asking, Kept };
    // Forgets the processes that have ended.
    void Prune();

    Alive alive_;
    std::map<long, State> states_;
};

} // namespace qvx::server

#pragma once
// The data view's frame in this process over the test server, as qvx_dump's
// start-up builds it from a command line.

#include "libqvxcommon/core/LogEvent.h"
#include "viewer/frame/core/ViewStartup.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/data/app/AppFrame.h"

#include <string>
#include <vector>

namespace qvx::dataviewtest {

// The start-up state of qvx_dump for these arguments (after "-x <pid>").
qvx::app::ArgumentMap StartupArguments(long serverPid, const std::vector<std::string>& arguments);

struct DataFrame {
    qvx::app::ViewStartup startup;
    qvx::app::dataview::AppFrame* frame = nullptr;

    explicit DataFrame(qvx::testing::TestServer& server, const std::vector<std::string>& arguments = {},
                       const wxSize& size = wxSize(900, 600));
    ~DataFrame();
    qvx::app::dataview::AppFrame* operator->() const { return frame; }
    // Waits until the frame has applied its arguments and reported itself.
    void Settle();
    // Waits until a requested redraw has happened.
    void Tick();

private:
    std::size_t OpenedReports() const;

    qvx::testing::TestServer& server_;
    std::size_t reportsBefore_ = 0;
};

// A gap marker: value 0 starts an overrun, any other value ends it.
qvx::common::LogEvent AppendGap(qvx::testing::TestServer& server, std::uint16_t value, std::uint64_t ns);

// The output folder of the data view's screenshots, and a capture of the
// screen into it (the path, empty when it failed).
std::string ShotFolder();
std::string Shot(const std::string& name);
// A capture of another process's window into it.
std::string WindowShot(const std::string& window, const std::string& name);

// Sends the frame the command of a menu item.
void Menu(const DataFrame& frame, int id);

// Writes a data view script (a template of the server's data folder).
void WriteScript(qvx::testing::TestServer& server, const std::string& name, const std::string& text);

} // namespace qvx::dataviewtest

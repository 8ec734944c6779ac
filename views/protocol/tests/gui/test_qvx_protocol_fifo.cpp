// qvx_protocol started with a template that is a FIFO (a project's OpenViews
// arguments can name any template): it starts with the default template
// instead of waiting in open() for a writer, and a stop signal ends it.
#include "ProtocolProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::testing;
using namespace qvx::protocol::testing;

TEST(QvxProtocolFifo, ATemplateThatIsAFifoIsRefusedAndAStopSignalEndsTheView)
{
    TestServer server;
    CopyShippedTemplates(server);
    const std::string fifo = TemplateFolder(server) + "/Blocked.qvxtml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Viewer viewer(server, {"-t", "Blocked"});
    EXPECT_TRUE(viewer.Start()) << "the view came up instead of waiting for a writer";
    if (!viewer.window.empty())
        WindowShot(viewer.window, "fifo-template-refused");
    viewer.process->Signal(SIGTERM);
    const int status = viewer.process->Wait(std::chrono::seconds(30));
    if (status == -1) {
        // Still in open(): a writer that comes and goes lets it out.
        const int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            close(writer);
    }
    EXPECT_NE(status, -1) << "SIGTERM ended the view";
}

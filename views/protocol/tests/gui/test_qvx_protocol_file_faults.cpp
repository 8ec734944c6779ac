// qvx_protocol and files that are not what they seem: a template that is a
// FIFO (a project's OpenViews arguments can name any template) and a record
// file cut short under the view.
#include "ProtocolProcess.h"
#include "libqvxcommon/testing/ScreenCapture.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvx::testing;
using namespace qvx::protocol::testing;

namespace {

// The dark (text) pixels of the telegram list in a capture of the view, between
// the tool bar and the template panel.
int TextPixelsOfTelegramList(const std::string& png)
{
    wxImage image;
    if (png.empty() || !image.LoadFile(wxString::FromUTF8(png), wxBITMAP_TYPE_PNG))
        return -1;
    if (image.GetRed(image.GetWidth() / 2, 5) < 100)
        return -1; // the menu bar is not drawn yet
    int dark = 0;
    for (int y = 70; y < image.GetHeight() - 110; ++y)
        for (int x = 20; x < image.GetWidth() - 40; ++x)
            if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 300)
                ++dark;
    return dark;
}

} // namespace

TEST(QvxProtocolFileFaults, ARecordCutToNothingEmptiesTheTelegramList)
{
    wxInitAllImageHandlers();
    TestServer server;
    server.Info().SetConnection(0, 9600, 8, 0);
    CopyShippedTemplates(server);
    ModbusLine line{server, 1000000, {}};
    for (int i = 0; i < 4; ++i) {
        line.Send('A', Frame({0x01, 0x03, 0x00, 0x00, 0x00, 0x02}));
        line.Send('B', Frame({0x01, 0x03, 0x04, 0x00, 0x2A, 0x01, 0x00}));
    }
    Viewer viewer(server, {"-s", "0", "-m", "2", "-t", "ModbusRtu"});
    ASSERT_TRUE(viewer.Start()) << viewer.process->ErrorText();
    std::string shot;
    ASSERT_TRUE(qvx::guitest::WaitUntil([&] {
        shot = WindowShot(viewer.window, "cut-before");
        return TextPixelsOfTelegramList(shot) > 0;
    })) << "no telegrams in "
        << shot;

    // Another program cuts the record file to nothing: the event and data views
    // show nothing then, and so does this one.
    ASSERT_EQ(truncate(server.Events().GetFileName().utf8_str(), 0), 0);
    EXPECT_TRUE(viewer.process->WaitForError("cut short", std::chrono::seconds(30))) << viewer.process->ErrorText();
    EXPECT_TRUE(qvx::guitest::WaitUntil(
        [&] {
            shot = WindowShot(viewer.window, "cut-to-nothing");
            return TextPixelsOfTelegramList(shot) == 0;
        },
        std::chrono::seconds(30)))
        << "telegrams of events that are gone still show: " << shot;
    ASSERT_TRUE(SendKeysTo(viewer.window, "ctrl+q"));
    EXPECT_EQ(viewer.process->Wait(std::chrono::seconds(20)), 0);
}

TEST(QvxProtocolFileFaults, ATemplateThatIsAFifoIsRefusedAndAStopSignalEndsTheView)
{
    TestServer server;
    CopyShippedTemplates(server);
    const std::string fifo = TemplateFolder(server) + "/Blocked.qvxtml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Viewer viewer(server, {"-t", "Blocked"});
    EXPECT_TRUE(viewer.Start()) << "the view came up instead of waiting for a writer";
    if (!viewer.window.empty())
        WindowShot(viewer.window, "fifo-template-refused");
    // The default template takes its place, and the user is told why.
    EXPECT_TRUE(viewer.process->WaitForError("The template 'Blocked' could not be read: is a pipe, not a file"))
        << viewer.process->ErrorText();
    const std::string box = WaitForWindowOfType(viewer.Pid(), "DIALOG");
    EXPECT_FALSE(box.empty()) << "the message box of the view's errors";
    if (!box.empty()) {
        WindowShot(box, "fifo-template-message");
        qvx::guitest::CaptureScreenTo(ShotFolder(), "fifo-template-message-on-screen");
    }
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

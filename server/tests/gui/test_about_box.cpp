// The about box on the display it is given (the test runs on a desktop-sized
// display and on a 640 x 480 one): it fits the display, and its legal notice
// shows whole whatever width its values give it.
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ScreenCapture.h"
#include "server/dialogs/AboutDialog.h"
#include "server/tests/gui/AboutBoxCheck.h"

#include <gtest/gtest.h>
#include <wx/display.h>

using namespace qvx::server;

TEST(AboutBox, FitsTheDisplayAndShowsItsWholeNoticeWhateverWidthItsValuesGiveIt)
{
    const wxRect area = wxDisplay(0u).GetClientArea();
    const std::string screen = std::to_string(wxGetDisplaySize().x) + "x" + std::to_string(wxGetDisplaySize().y);
    qvx::guitest::TestFrame main("qvx_serv", wxSize(std::min(900, area.width), 90));
    // The longest value decides the width, and with it how the notice wraps;
    // the longest ones are wider than a small display.
    for (int length : {10, 40, 60, 70, 80, 90, 100, 120, 200}) {
        SCOPED_TRACE("display " + screen + ", value of " + std::to_string(length) + " characters");
        AboutDialog about(main.Get(), wxID_ANY, "About QVX Application");
        AboutInformation& info = about.Information();
        info.product = "QVX-RS232";
        info.board = "Not connected";
        info.cacheFile = "/tmp/" + wxString('q', static_cast<size_t>(length));
        info.osVersion = "Linux";
        about.FillInformation();
        about.CentreOnScreen();
        // Shown as the main window shows it: modally.
        about.CallAfter([&] {
            qvx::guitest::SettleWindows();
            if (length == 10 || length == 60 || length == 200)
                qvx::guitest::CaptureScreen("about-box-" + screen + "-" + std::to_string(length));
            qvx::server::testing::ExpectWholeAboutBox(about);
            about.EndModal(wxID_CANCEL);
        });
        about.ShowModal();
    }
}

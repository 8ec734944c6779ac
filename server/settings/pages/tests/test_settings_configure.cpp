// The order the main window relies on: once RunSettingsDialog returns, every
// page has stored what it stores, so the analyzer set-up that follows sends
// the values just edited. The real dialog under Xvfb, then the server's own
// set-up against the simulated analyzer and its command log.
#include "SettingsDialogDriver.h"

#include "server/core/AnalyzerSetup.h"
#include "server/settings/pages/ConnectionPage.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/RecordPage.h"
#include "server/tests/ServerTestSupport.h"

#include <gtest/gtest.h>
#include <wx/notebook.h>

#include <numeric>

using namespace qvx::app;
using namespace qvx::app::settings;
using namespace qvx::app::settings::testing;

namespace {

std::string Joined(const std::vector<std::string>& commands)
{
    return std::accumulate(commands.begin(), commands.end(), std::string());
}

} // namespace

TEST(SettingsDialogSetUp, TheAnalyzerGetsWhatTheDialogStored)
{
    struct Case {
        const char* how;
        std::function<void(SettingsDialog&)> end;
        bool transmissionStored; // the Transmission page stores on Close only
    };
    const Case cases[] = {{"Close", PressClose, true}, {"Escape", PressEscape, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ResetSettingsDialogState();
        FailOnAssertions();
        MainWindow main;
        qvx::server::test::SimulatedAnalyzer analyzer("QVX-RS485");
        qvx::device::Analyzer& a = analyzer.Get();
        AnalyzerSettings settings = Record(a.ModelCode());
        const UartParameters before = settings.GetUart();

        RunDialog(main, settings, {}, [&](SettingsDialog& d) {
            Find<wxSpinCtrl>(d, SettingsPageKind::Transmission, ConnectionPage::IdUartBitRate)->SetValue(4800);
            Choose(Find<wxChoice>(d, SettingsPageKind::Transmission, ConnectionPage::IdDataBits), 2); // 7
            Choose(Find<wxChoice>(d, SettingsPageKind::Transmission, ConnectionPage::IdParity), 2); // even
            ShowPage(d, SettingsPageKind::Wiring);
            dynamic_cast<wxNotebook*>(d.Page(SettingsPageKind::Wiring)->FindWindow(DialogState().uartNotebookId))
                ->SetSelection(1); // 2-Wire Seg, stored at once
            Pick(Find<wxRadioButton>(d, SettingsPageKind::Record, RecordPage::IdMiddleDevice));
            c.end(d);
        });
        ASSERT_TRUE(qvx::server::ConfigureAnalyzer(a, settings));

        const std::string sent = Joined(analyzer.Commands());
        const std::string edited = a.AsyncTransmissionText(4800, 7, 2, false, false);
        const std::string old = a.AsyncTransmissionText(static_cast<std::uint32_t>(before.bitrate), before.dataBits,
                                                        before.parity, false, false);
        EXPECT_NE(sent.find(c.transmissionStored ? edited : old), std::string::npos) << sent;
        EXPECT_NE(sent.find(a.WiringCommand(1)), std::string::npos) << sent;
        EXPECT_EQ(analyzer.Count("3w"), 1) << "the middle device, stored when the dialog went";
        EXPECT_EQ(analyzer.Count("4w"), 0);
    }
    wxSetDefaultAssertHandler();
}

#pragma once
// One server main window in the test's own process, on a simulated analyzer
// (or offline when the scenario lists none), with its own configuration
// folder and command log. The window may close itself (a close follow-up):
// the fixture then only waits for its deletion.
#include "device/Analyzer.h"
#include "device/AnalyzerFinder.h"
#include "device/FtdiPort.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/AnalyzerChoice.h"
#include "server/gui/MyFrame.h"

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <filesystem>
#include <functional>
#include <sstream>

namespace qvx::server::testing {

// An analyzer that sends "U" on input A at 9600 8N1 every 2 ms.
inline constexpr const char* kLine9600 = "device \"QVX-RS232-PLUS\" QVX00031 loaded\nline A 9600 8N1\nrepeat forever\n"
                                         "  send A 55\n  wait 2ms\nend\n";

class ServerWindow {
public:
    // pickFirstListed: the first device on the bus is the chosen analyzer,
    // as the boot dialog's pick would make it, whether it opens or not.
    // maxUsedMemory: the --max-used-memory limit (0: none).
    // prepare: runs with the window's configuration folder set, before the
    // window is built (files the start-up reads, such as a default project).
    // adjust: changes the start-up options before the window is built.
    using Prepare = std::function<void(ServerWindow&)>;
    using Adjust = std::function<void(StartupOptions&)>;

    explicit ServerWindow(const std::string& scenario, int debugLevel = 0, const char* displayWidth = "1280",
                          bool pickFirstListed = false, std::int64_t maxUsedMemory = 0, const Prepare& prepare = {},
                          const Adjust& adjust = {})
        : folder_("mainwindow")
    {
        env_.Set("XDG_CONFIG_HOME", folder_.File("config"));
        env_.Set("QVX_TEST_DISPLAY_WIDTH", displayWidth);
        env_.Unset("XDG_CURRENT_DESKTOP");
        std::filesystem::create_directories(folder_.File("temp"));
        if (prepare)
            prepare(*this);
        log_ = folder_.File("commands.log");
        std::string error;
        bus_ = qvx::device::sim::InstallScenario(scenario, &error, log_);
        EXPECT_TRUE(bus_) << error;

        qvx::device::AnalyzerFinder finder(nullptr, 0, 0, true);
        if (pickFirstListed) {
            EXPECT_GE(finder.Search(""), 1);
            EXPECT_TRUE(finder.SelectDevice(0));
        } else {
            // Without a device on the bus the offline model is the choice.
            EXPECT_EQ(ChooseAnalyzer(finder, scenario.empty() ? "QVX-RS232" : "", "", false),
                      AnalyzerChoiceOutcome::Chosen);
        }
        port_ = std::make_unique<qvx::device::FtdiPort>();
        auto analyzer = finder.CreateAnalyzer(port_.get());
        StartupOptions options;
        options.debugLevel = debugLevel;
        options.tempFolder = folder_.File("temp");
        options.programFolder = folder_.Path();
        options.workFolder = folder_.Path();
        options.fifoSize = 1 << 20;
        options.maxUsedMemory = maxUsedMemory;
        if (adjust)
            adjust(options);
        frame_ = new MyFrame(options, finder.SelectedDevice(), port_.get(), std::move(analyzer), "");
        std::string buildError;
        EXPECT_TRUE(frame_->Build(buildError)) << buildError;
        frame_->Show();
        previousTop_ = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(frame_);
        qvx::guitest::SettleWindows();
    }
    ~ServerWindow()
    {
        wxTheApp->SetTopWindow(previousTop_);
        if (frame_)
            frame_->Destroy();
        qvx::guitest::ProcessEvents();
        port_.reset();
        bus_.reset();
        qvx::device::sim::RemoveScenario();
    }

    MyFrame& Frame() { return *frame_; }
    MyFrame* operator->() { return frame_; }
    // False once the window has been deleted.
    bool IsOpen() const { return frame_ && !frame_->IsBeingDeleted(); }
    std::string File(const std::string& name) { return folder_.File(name); }

    // The commands the simulated analyzer received, in order.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        std::istringstream in(qvx::testsupport::ReadFile(log_));
        std::string line;
        while (std::getline(in, line)) {
            const auto tab = line.find('\t');
            out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return out;
    }

    void Command(int id, const wxString& text = {})
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetString(text);
        frame_->GetEventHandler()->ProcessEvent(event);
        qvx::guitest::ProcessEvents();
    }

    bool MenuEnabled(int id) { return frame_->GetMenuBar()->IsEnabled(id); }
    bool HasMenu(int id) { return frame_->GetMenuBar()->FindItem(id) != nullptr; }
    kvwButton* Button(int id) { return dynamic_cast<kvwButton*>(frame_->Toolbar()->FindWindow(id)); }
    // The simulated analyzer behind the window.
    qvx::device::sim::SimulatedAnalyzer& Device() { return bus_->Device(0); }

private:
    qvx::testsupport::TempFolder folder_;
    qvx::testsupport::EnvironmentGuard env_;
    std::string log_;
    std::shared_ptr<qvx::device::sim::SimulatedBus> bus_;
    std::unique_ptr<qvx::device::FtdiPort> port_;
    wxWeakRef<MyFrame> frame_;
    wxWindow* previousTop_ = nullptr;
};

} // namespace qvx::server::testing

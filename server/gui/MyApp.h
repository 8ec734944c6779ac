#pragma once

#include "server/gui/PumpTicker.h"

#include <wx/app.h>

#include <memory>

class wxDialog;
class wxLocale;

namespace qvx::device {
class FtdiPort;
}

namespace qvx::server {

// qvx_serv's application: reads the command line, chooses the language,
// cleans the temporary folder, chooses the analyzer (silently, offline, or
// through the boot dialog), opens it and builds the main window. It holds the
// port until the end: OnExit sends the last stop.
//
// SIGINT, SIGTERM and SIGHUP take the normal close path. ExitStatus is what the
// program ends with: 0 after a normal run, help or a cancelled boot dialog; 1
// after a command-line error or a start-up that could not go on.
class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;

    bool OnInit() override;
    int OnExit() override;
    // wxApp's own command-line handling is not used.
    void OnInitCmdLine(wxCmdLineParser&) override {}
    bool OnCmdLineParsed(wxCmdLineParser&) override { return true; }
    // An unexpected exception in an event handler: the error report opens
    // (what it says goes to the standard error too) and the program goes on.
    bool OnExceptionInMainLoop() override;

    static int& ExitStatus();

private:
    bool Start();
    // Loads the texts of the language the option and the system choose; true for German.
    bool ChooseLanguage(int language);
    void OnStopCheck();

    std::unique_ptr<device::FtdiPort> port_;
    wxDialog* boot_ = nullptr; // while the boot dialog asks
    PumpTicker stopCheck_{[this] { OnStopCheck(); }};
};

// Writes the detection log "AnalyzerScan.txt" into the desktop folder.
bool WriteDetectionLog(const std::string& text);

} // namespace qvx::server

/*
 * Starts the switch editor: it adds the command line options, remembers an optional circuit file
 * and creates the main frame. CreateFrame needs the frame first, because its serial number names
 * both the instance lock and the autosave file. Only the holder of the lock goes on to the
 * autosave and to loading a circuit.
 */
#include "switch/gui/SwitchApp.h"

#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/files/UserDataFolders.h"
#include "switch/core/FrameRules.h"
#include "switch/core/SwitchCommandLine.h"
#include "switch/gui/AppFrame.h"
#include "viewer/frame/core/ViewCommandLine.h"

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <cstdio>

namespace qvx::app::sw {

namespace {

std::string ToUtf8(const wxString& text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The user's data folder of the tool chain, made when missing.
wxString AutosaveFolder()
{
    const wxString folder =
        qvx::common::MakeUserDataFolder("VORNIKA", "Lintavo", wxString::FromUTF8(qvx::common::GetVersionText(true)));
    // The full flag also creates missing parent folders and accepts a folder that exists already.
    wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    return folder;
}

// An unset or empty variable, or one naming no existing folder, leads to the empty result.
wxString LockFolder()
{
    wxString folder;
    if (wxGetEnv("XDG_RUNTIME_DIR", &folder) && !folder.empty() && wxFileName::DirExists(folder))
        return folder;
    return wxString(); // the toolkit's default (the home folder)
}

} // namespace

void SwitchApp::AddSharedOptions(wxCmdLineParser& parser)
{
    AddSwitchSharedOptions(parser);
}

void SwitchApp::AddViewOptions(wxCmdLineParser& parser)
{
    AddSwitchOptions(parser);
}

// Only the first parameter is used. It is made absolute against the current folder: started in
// /tmp, "../x" becomes "/x".
void SwitchApp::StoreViewOptions(const wxCmdLineParser& parser, ArgumentMap& map)
{
    StoreNumberOption(parser, "t", map, "-t");
    if (parser.GetParamCount() > 0) {
        wxFileName name(parser.GetParam(0));
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG);
        inputFile_ = name.GetFullPath();
    }
}

QvxFrame* SwitchApp::CreateFrame(ViewStartup* startup, const wxPoint& position, const wxSize& size)
{
    auto* frame = new AppFrame(startup, position, size);
    if (!frame->IsAttached())
        return frame; // the framework showed why; the program ends
    const std::string serial = ToUtf8(frame->GetSerialNumber());
    instance_ = std::make_unique<wxSingleInstanceChecker>(InstanceName(serial), LockFolder());
    if (instance_->IsAnotherRunning()) {
        // The frame goes before the message's loop runs, so it never reports itself
        // open; it writes no autosave, as it never owned the analyzer's circuit.
        delete frame;
        instance_.reset();
        const wxString message = _("Another program instance is already running, aborting.");
        std::fprintf(stderr, "%s\n", static_cast<const char*>(message.utf8_str()));
        wxMessageBox(message, "qvx_switch", wxOK | wxICON_ERROR);
        return nullptr;
    }
    // A file from the command line wins over a restored autosave; the default circuit appears only
    // when there is neither.
    const bool restored = frame->EnableAutosave(AutosavePath(ToUtf8(AutosaveFolder()), serial));
    if (!inputFile_.empty())
        frame->OpenAtStart(ToUtf8(inputFile_));
    else if (!restored)
        frame->ShowDefaultCircuit();
    return frame;
}

int SwitchApp::OnExit()
{
    // Gives the lock back before the base class shuts down.
    instance_.reset();
    return App::OnExit();
}

} // namespace qvx::app::sw

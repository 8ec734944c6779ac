#pragma once
// The switch editor's frame in process over the test server, its dialogs
// answered by the test (file names, the unsaved-changes question, the text
// dialog), and the canvas driven by mouse and key events as a user gives them.

#include "libqvxcommon/testing/TempFolder.h"
#include "switch/gui/AppFrame.h"
#include "switch/gui/SwitchDialogs.h"
#include "viewer/frame/testing/TestServer.h"

#include <deque>
#include <string>
#include <vector>

namespace qvx::app::sw::test {

// Answers in the order the frame asks; an unexpected question fails the test.
class ScriptedDialogs : public SwitchDialogs {
public:
    std::deque<wxString> openAnswers;
    std::deque<wxString> saveAnswers;
    std::deque<CircuitSession::Answer> unsavedAnswers;
    std::deque<std::pair<bool, TextDecalChoice>> textAnswers;
    std::vector<TextDecalChoice> textShown;
    int unsavedAsked = 0;

    wxString ChooseFileToOpen(wxWindow*, const wxString&, const wxString&) override;
    wxString ChooseFileToSave(wxWindow*, const wxString&, const wxString&, const wxString&) override;
    CircuitSession::Answer AskUnsavedChanges(wxWindow*) override;
    bool EditTextDecal(wxWindow*, const wxString&, TextDecalChoice& text) override;
};

class SwitchFrame {
public:
    explicit SwitchFrame(qvx::testing::TestServer& server, const std::vector<std::string>& arguments = {},
                         const std::string& autosave = {});
    ~SwitchFrame();
    SwitchFrame(const SwitchFrame&) = delete;
    SwitchFrame& operator=(const SwitchFrame&) = delete;

    AppFrame* operator->() const { return frame; }
    void Command(int id);
    // The circuit's connector in window pixels of the canvas.
    wxPoint ConnectorAt(const std::string& part, int index) const;
    void Click(wxPoint position, int modifiers = 0);
    void Move(wxPoint position);
    // The code-10 texts the server received from this process so far.
    std::vector<std::string> SentTexts() const;
    bool WaitForSentCount(std::size_t count) const;
    std::string LogText() const;
    // Destroys the frame now (the autosave is written).
    void Close();

    qvx::testing::TestServer& server;
    ViewStartup startup;
    AppFrame* frame = nullptr;
    ScriptedDialogs* dialogs = nullptr;
};

std::string Shot(const std::string& name);
std::string ReadFile(const std::string& path);

} // namespace qvx::app::sw::test

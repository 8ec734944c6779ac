/*
 * Runs a real AppFrame inside the test process and drives it with synthetic menu and mouse events.
 * Questions from the frame go to a ScriptedDialogs, which takes its answers from queues the test
 * fills beforehand. What the frame sends is read back from the test server, filtered by this
 * process's pid, so a test acts, waits with WaitForSentCount and then reads SentTexts. The model
 * state and the installed dialogs outlive a single frame, so the constructor sets both up before
 * creating it and the destructor clears both once it is closed.
 */
#include "switch/tests/gui/SwitchFrameFixture.h"

#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/ScreenCapture.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "switch/gui/wxSchematic.h"
#include "switch/model/ModelState.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <fstream>
#include <sstream>

#include <unistd.h>

namespace qvx::app::sw::test {

using qvx::guitest::ProcessEvents;
using qvx::guitest::WaitUntil;

namespace {

template <class T>
T Next(std::deque<T>& answers, const char* what)
{
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << what;
        // The failure is recorded without stopping the test, so the frame still needs an answer:
        // an empty file name, or false for the text dialog.
        return T{};
    }
    T answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

wxString ScriptedDialogs::ChooseFileToOpen(wxWindow*, const wxString&, const wxString&)
{
    return Next(openAnswers, "open");
}

wxString ScriptedDialogs::ChooseFileToSave(wxWindow*, const wxString&, const wxString&, const wxString&)
{
    return Next(saveAnswers, "save");
}

CircuitSession::Answer ScriptedDialogs::AskUnsavedChanges(wxWindow*)
{
    ++unsavedAsked;
    if (unsavedAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: unsaved changes";
        // The fallback is spelled out as Cancel here instead of the default-made value that Next
        // would return.
        return CircuitSession::Answer::Cancel;
    }
    const auto answer = unsavedAnswers.front();
    unsavedAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::EditTextDecal(wxWindow*, const wxString&, TextDecalChoice& text)
{
    // Recorded before the answer can overwrite text, so the test sees what the dialog was opened
    // with.
    textShown.push_back(text);
    const auto answer = Next(textAnswers, "text");
    if (answer.first)
        text = answer.second;
    return answer.first;
}

SwitchFrame::SwitchFrame(qvx::testing::TestServer& s, const std::vector<std::string>& arguments,
                         const std::string& autosave)
    : server(s)
{
    ResetModelState();
    auto scripted = std::make_unique<ScriptedDialogs>();
    // SetDialogs takes the ownership. This plain pointer is kept so the test can still fill the
    // queues.
    dialogs = scripted.get();
    SetDialogs(std::move(scripted));
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    startup.language = 1;
    // Arguments come as name and value pairs. With three entries the loop sets the first pair and
    // ignores the last one.
    for (std::size_t i = 0; i + 1 < arguments.size(); i += 2)
        startup.arguments.Set(wxString::FromUTF8(arguments[i]), wxString::FromUTF8(arguments[i + 1]));
    // An earlier frame in this process has the same pid and may have reported to the same server,
    // so the wait below looks for a message beyond this count.
    const auto opened = server.Messages(qvx::testing::WithCode(1, getpid())).size();
    frame = new AppFrame(&startup, wxPoint(0, 0), wxSize(900, 600));
    frame->EnableAutosave(autosave);
    frame->Show();
    WaitUntil([&] { return server.Messages(qvx::testing::WithCode(1, getpid())).size() > opened; });
    qvx::guitest::SettleWindows();
}

SwitchFrame::~SwitchFrame()
{
    // The frame goes first, while its scripted dialogs are still installed.
    Close();
    SetDialogs(nullptr);
    ResetModelState();
}

void SwitchFrame::Close()
{
    // A command may already have closed the frame. The list lookup compares pointers only, so a
    // stale one is not dereferenced.
    if (frame != nullptr && wxTopLevelWindows.Find(frame)) {
        frame->Destroy();
        // Destroy only schedules the deletion of a top-level window; running the event loop
        // carries it out.
        ProcessEvents();
    }
    frame = nullptr;
}

void SwitchFrame::Command(int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    frame->GetEventHandler()->ProcessEvent(event);
    ProcessEvents();
}

wxPoint SwitchFrame::ConnectorAt(const std::string& part, int index) const
{
    wxPartDecal* decal = frame->Canvas()->GetCircuit().FindDecalByName(part);
    EXPECT_NE(decal, nullptr) << part;
    if (decal == nullptr)
        return {};
    // Circuit position minus scroll origin: a connector at (120, 80) with the origin at (20, 30)
    // is at (100, 50) in the window.
    const Point p = decal->GetConnector(index)->GetAbsolutePosition() - frame->Canvas()->Editor().GetOrigin();
    return wxPoint(p.x, p.y);
}

void SwitchFrame::Click(wxPoint position, int modifiers)
{
    Move(position);
    qvx::guitest::SendMouse(frame->Canvas(), wxEVT_LEFT_DOWN, position, modifiers);
    qvx::guitest::SendMouse(frame->Canvas(), wxEVT_LEFT_UP, position, modifiers);
    ProcessEvents();
}

void SwitchFrame::Move(wxPoint position)
{
    qvx::guitest::SendMouse(frame->Canvas(), wxEVT_MOTION, position);
}

std::vector<std::string> SwitchFrame::SentTexts() const
{
    std::vector<std::string> texts;
    for (const auto& m : server.Messages(qvx::testing::WithCode(10, getpid())))
        texts.push_back(m.message.GetArguments());
    return texts;
}

bool SwitchFrame::WaitForSentCount(std::size_t count) const
{
    return WaitUntil([&] { return SentTexts().size() >= count; }, std::chrono::seconds(20));
}

std::string SwitchFrame::LogText() const
{
    return frame->Log()->GetValue().utf8_string();
}

std::string Shot(const std::string& name)
{
    qvx::guitest::SettleWindows();
    return qvx::guitest::CaptureScreenTo(qvx::testsupport::TestOutputFolder() + "/qvx_switch", name);
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace qvx::app::sw::test

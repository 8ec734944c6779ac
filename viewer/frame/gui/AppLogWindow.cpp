#include "viewer/frame/gui/AppLogWindow.h"

#include <wx/frame.h>
#include <wx/textctrl.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace qvx::app {

// The toolkit's GUI log target, taking the errors and warnings handed to it.
class AppLogWindow::ErrorBoxes : public wxLogGui {
public:
    void Take(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
    {
        DoLogRecord(level, message, info);
    }
};

namespace {

wxTextCtrl* FindText(wxWindow* window)
{
    if (window == nullptr)
        return nullptr;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(child))
            return text;
        if (wxTextCtrl* inner = FindText(child))
            return inner;
    }
    return nullptr;
}

AppLogWindow* sharedWindow = nullptr;
int sharedUsers = 0;

} // namespace

AppLogWindow* AppLogWindow::Acquire(const wxString& title)
{
    if (sharedWindow == nullptr) {
        sharedWindow = new AppLogWindow(nullptr, title, false, false);
        wxLog::SetVerbose(true);
        wxLog::DisableTimestamp();
    }
    ++sharedUsers;
    return sharedWindow;
}

void AppLogWindow::Release()
{
    if (sharedUsers == 0 || --sharedUsers > 0)
        return;
    AppLogWindow* window = sharedWindow;
    sharedWindow = nullptr;
    delete window;
}

AppLogWindow::AppLogWindow(wxWindow* parent, const wxString& title, bool show, bool passToOld)
    : wxLogWindow(parent, title, show, passToOld), errorBoxes_(std::make_unique<ErrorBoxes>())
{
#ifdef __WXGTK__
    // The toolkit holds back the first show of a frame it has not made yet until
    // the window manager has told the size of its frame; while it waits, the
    // frame's menu bar makes it take the 2 x 1 of the window made to ask, and the
    // first frame of a process ends at its smallest size, a text 1 pixel high.
    // Made now, while hidden, the frame is shown at once at its own size.
    if (!show)
        gtk_widget_realize(GetFrame()->GetHandle());
#endif
}

AppLogWindow::~AppLogWindow() = default;

wxString AppLogWindow::GetText() const
{
    const wxTextCtrl* text = FindText(GetFrame());
    return text != nullptr ? text->GetValue() : wxString();
}

void AppLogWindow::Clear()
{
    if (wxTextCtrl* text = FindText(GetFrame()))
        text->Clear();
}

void AppLogWindow::Flush()
{
    // The count of a repeated line is one of the lines: written here first,
    // or the error boxes' flush would take it for theirs and show it in a box.
    LogLastRepeatIfNeeded();
    wxLogWindow::Flush();
    errorBoxes_->Flush();
}

void AppLogWindow::DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info)
{
    if (level <= wxLOG_Warning) {
        errorBoxes_->Take(level, message, info);
        return;
    }
    if (!message.empty() && message[0] == kClearMark) {
        Clear();
        return;
    }
    wxLogWindow::DoLogRecord(level, message, info);
}

} // namespace qvx::app

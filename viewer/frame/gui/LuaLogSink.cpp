#include "viewer/frame/gui/LuaLogSink.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/frame/gui/AppLogWindow.h"

#include <wx/log.h>
#include <wx/thread.h>

namespace qvx::app {

namespace {

// Pending lines are written before a switch, so the switch applies from the next one;
// only the GUI thread may flush (a flush can show message boxes).
void FlushPending()
{
    if (wxThread::IsMain())
        wxLog::FlushActive();
}

} // namespace

void LuaLogSink::Print(std::string_view line)
{
    wxString text;
    if (line.size() > kMaxLineBytes)
        text = qvx::common::Utf8OrLatin1ToWx(line.substr(0, kMaxLineBytes)) + wxString::FromUTF8(" \xE2\x80\xA6");
    else
        text = qvx::common::Utf8OrLatin1ToWx(line);
    wxLogVerbose("%s", text);
}

void LuaLogSink::Clear()
{
    wxLogVerbose("%s", wxString(AppLogWindow::kClearMark));
}

void LuaLogSink::SetSummarize(bool on)
{
    FlushPending();
    wxLog::SetRepetitionCounting(on);
}

void LuaLogSink::SetTimePrompt(bool on)
{
    FlushPending();
    wxLog::SetTimestamp(on ? "%H:%M:%S" : "");
}

void LuaLogSink::Install()
{
    static LuaLogSink sink;
    LuaSetDebugSink(&sink);
}

} // namespace qvx::app

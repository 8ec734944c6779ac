/*
 * Feeds window events to editor_ and paints what the editor holds, by way of buffer_. Mouse
 * positions go in as window pixels, while parts, rubber band and pending line live in circuit
 * coordinates, which differ by the origin. A redraw runs from Redraw through RenderBuffer and
 * Render to ShadeRubberBand and ends in a refresh. The editor answers synchronously through the
 * listener methods, so parent code can run before an editor call returns.
 */
#include "switch/gui/wxSchematic.h"

#include "libqvxcommon/gui/ColourBlend.h"
#include "switch/core/FrameRules.h"
#include "switch/gui/DecalPainter.h"
#include "viewer/frame/gui/wxVirtualMemoryDC.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/intl.h>
#include <wx/statusbr.h>

namespace qvx::app::sw {

wxIMPLEMENT_DYNAMIC_CLASS(wxDecalEvent, wxCommandEvent);
wxDEFINE_EVENT(wxEVT_DECAL, wxDecalEvent);

namespace {

Point ToPoint(const wxPoint& p)
{
    return Point{p.x, p.y};
}

const wxColour kPendingLine(224, 64, 0);

} // namespace

wxSchematic::wxSchematic(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size)
    : wxPanel(parent, id, position, size, wxWANTS_CHARS | wxTAB_TRAVERSAL, "panel")
{
    // Everything is painted from the back buffer; the toolkit never erases.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    InstallToolkitTextMeasurer();
    editor_.SetListener(this);
    const wxSize client = GetClientSize();
    // At least 3 by 3 pixels, so a window without a client area still gets a valid bitmap: 0
    // becomes max(0, 1) + 2 = 3. RenderBuffer swaps it for one of the exact client size.
    buffer_.Create(std::max(client.x, 1) + 2, std::max(client.y, 1) + 2);
    editor_.SetWindowSize(Size{client.x, client.y});
    MakeGridTile(wxColour(227, 227, 255), *wxWHITE, 10);
    // Draws for the first time, so the buffer, the window size and the grid tile have to be in
    // place before it.
    SetMode(SchematicEditor::kModeEdit);

    Bind(wxEVT_PAINT, &wxSchematic::OnPaint, this);
    Bind(wxEVT_SIZE, &wxSchematic::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &wxSchematic::OnLeftDown, this);
    // A quick second press arrives as a double click instead of a button-down; without this
    // binding it would be lost.
    Bind(wxEVT_LEFT_DCLICK, &wxSchematic::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &wxSchematic::OnLeftUp, this);
    Bind(wxEVT_MOTION, &wxSchematic::OnMotion, this);
    Bind(wxEVT_RIGHT_DOWN, &wxSchematic::OnRightDown, this);
    Bind(wxEVT_MOUSEWHEEL, &wxSchematic::OnWheel, this);
    Bind(wxEVT_ENTER_WINDOW, &wxSchematic::OnEnter, this);
    Bind(wxEVT_CHAR, &wxSchematic::OnChar, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &wxSchematic::OnCaptureLost, this);
}

wxSchematic::~wxSchematic()
{
    // editor_ is a member and outlives this body; its own teardown must not call back into a half
    // destroyed window.
    editor_.SetListener(nullptr);
}

void wxSchematic::SetOrigin(const wxPoint& origin)
{
    editor_.SetOrigin(ToPoint(origin));
    Redraw();
}

wxPoint wxSchematic::GetOrigin() const
{
    return wxPoint(editor_.GetOrigin().x, editor_.GetOrigin().y);
}

void wxSchematic::SetMode(int mode)
{
    editor_.SetMode(mode);
    UpdateCursor();
    Redraw();
}

void wxSchematic::UpdateCursor()
{
    switch (editor_.GetMode()) {
        case SchematicEditor::kModeDrawLines: SetCursor(wxCursor(wxCURSOR_PENCIL)); break;
        case SchematicEditor::kModeExecute: SetCursor(wxCursor(wxCURSOR_HAND)); break;
        default: SetCursor(wxCursor(wxCURSOR_ARROW)); break;
    }
}

void wxSchematic::MakeGridTile(const wxColour& line, const wxColour& background, int spacing)
{
    if (spacing < 10)
        return;
    const int size = 50 * spacing;
    wxBitmap tile(size, size);
    wxMemoryDC dc(tile);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    dc.SetPen(wxPen(line));
    // Stops short of size because the next tile's first line closes the last cell: spacing 10
    // gives a 500-pixel tile with lines at 0, 10, up to 490.
    for (int v = 0; v < size; v += spacing) {
        dc.DrawLine(0, v, size, v);
        dc.DrawLine(v, 0, v, size);
    }
    dc.SelectObject(wxNullBitmap);
    gridTile_ = tile;
}

void wxSchematic::Render(wxDC& dc)
{
    const wxPoint origin = GetOrigin();
    if (gridShown_ && gridTile_.IsOk()) {
        const int w = gridTile_.GetWidth();
        const int h = gridTile_.GetHeight();
        // Whole tiles from (0, 0), so the grid stays put while the view scrolls.
        const int firstX = origin.x >= 0 ? origin.x / w * w : -((-origin.x + w - 1) / w) * w;
        // Rounds down to a tile edge below zero too, where plain division would round towards zero
        // and leave a gap: with h = 500, an origin of -1 starts at -500, and one of 700 at 500.
        const int firstY = origin.y >= 0 ? origin.y / h * h : -((-origin.y + h - 1) / h) * h;
        for (int x = firstX; x < buffer_.GetWidth() + origin.x; x += w)
            for (int y = firstY; y < buffer_.GetHeight() + origin.y; y += h)
                dc.DrawBitmap(gridTile_, x, y);
    } else {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
    }
    dc.SetFont(wxFont(wxFontInfo(9).Family(wxFONTFAMILY_SWISS)));
    for (const auto& part : editor_.GetCircuit().Parts())
        DrawDecal(dc, *part);
    if (const DecalConnector* pending = editor_.GetPendingConnector()) {
        const Point from = pending->GetAbsolutePosition();
        const Point to = editor_.GetLastMousePosition();
        dc.SetPen(wxPen(kPendingLine, 2));
        dc.DrawLine(from.x, from.y, to.x, to.y);
    }
}

void wxSchematic::ShadeRubberBand()
{
    if (!editor_.IsRubberBandActive())
        return;
    const Rect band = editor_.GetRubberBand();
    const wxPoint origin = GetOrigin();
    const wxSize window = GetClientSize();
    // Only the visible part is shaded. With the origin at x = 100 and a band from 50 to 150, the
    // overlap starts at 100 and is 50 wide, and the offset below moves it to buffer column 0.
    wxRect r = wxRect(band.x, band.y, band.width, band.height).Intersect(wxRect(origin, window));
    if (r.width <= 0 || r.height <= 0)
        return;
    r.Offset(-origin.x, -origin.y); // buffer pixels
    // The buffer is out of every memory context here, so its pixels are readable (GTK 3).
    const wxImage shaded = qvx::common::wxAlphaBlendImage(buffer_, r, wxColour(128, 128, 128), 0.2f);
    if (!shaded.IsOk())
        return;
    wxMemoryDC dc(buffer_);
    dc.DrawBitmap(wxBitmap(shaded), r.x, r.y);
}

void wxSchematic::RenderBuffer()
{
    const wxSize client = GetClientSize();
    if (client.x > 0 && client.y > 0 && (buffer_.GetWidth() != client.x || buffer_.GetHeight() != client.y))
        buffer_.Create(client.x, client.y);
    {
        qvx::app::wxVirtualMemoryDC dc(buffer_);
        dc.SetOrigin(GetOrigin());
        Render(dc);
    }
    // Must follow the closed block, where the drawing context has let go of the buffer that this
    // call reads and selects again.
    ShadeRubberBand();
}

void wxSchematic::Redraw()
{
    RenderBuffer();
    Refresh(false);
}

void wxSchematic::OnPaint(wxPaintEvent&)
{
    // Created even with nothing to draw: without a paint context the area stays invalid on
    // Windows, and paint events keep coming.
    wxPaintDC dc(this);
    if (buffer_.IsOk())
        dc.DrawBitmap(buffer_, 0, 0);
}

void wxSchematic::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    editor_.SetWindowSize(Size{size.x, size.y});
    RenderBuffer();
    Refresh(false);
    event.Skip();
}

void wxSchematic::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    editor_.OnLeftDown(ToPoint(event.GetPosition()), event.ShiftDown());
    if (!HasCapture())
        CaptureMouse();
}

void wxSchematic::OnLeftUp(wxMouseEvent& event)
{
    // Released first, since the editor's reaction may run parent code, which should not find the
    // mouse still captured.
    if (HasCapture())
        ReleaseMouse();
    editor_.OnLeftUp(ToPoint(event.GetPosition()));
}

// The toolkit demands this handler of a window that captures the mouse. OnLeftUp takes window
// pixels but the editor remembers circuit coordinates, hence the subtraction: 130 with an origin
// of 100 is passed as 30.
void wxSchematic::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The band or drag ends where the pointer was last seen.
    editor_.OnLeftUp(editor_.GetLastMousePosition() - editor_.GetOrigin());
}

void wxSchematic::OnMotion(wxMouseEvent& event)
{
    editor_.OnMotion(ToPoint(event.GetPosition()), event.ShiftDown());
}

void wxSchematic::OnRightDown(wxMouseEvent& event)
{
    editor_.OnRightDown(ToPoint(event.GetPosition()));
}

void wxSchematic::OnWheel(wxMouseEvent& event)
{
    SendToParent(event);
}

void wxSchematic::OnEnter(wxMouseEvent& event)
{
    SetFocus();
    event.Skip();
}

void wxSchematic::OnChar(wxKeyEvent& event)
{
    // Registered keys win over the editor's own below, so a registered WXK_DELETE goes to the
    // parent and not to OnKey.
    if (const auto command = keyCommands_.find(event.GetKeyCode()); command != keyCommands_.end()) {
        wxCommandEvent menu(wxEVT_MENU, command->second);
        menu.SetEventObject(this);
        SendToParent(menu);
        // The command has already run and may have changed the mode.
        UpdateCursor();
        return;
    }
    switch (event.GetKeyCode()) {
        case WXK_F1: editor_.OnKey(EditorKey::F1); break;
        case WXK_ESCAPE: editor_.OnKey(EditorKey::Escape); break;
        case WXK_DELETE: editor_.OnKey(EditorKey::Delete); break;
        case WXK_SPACE: editor_.OnKey(EditorKey::Space); break;
        default: event.Skip(); break;
    }
    UpdateCursor();
}

void wxSchematic::SendToParent(wxEvent& event)
{
    // ProcessEvent returns after the handlers have run, so callers can pass events that live on
    // their stack.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
}

void wxSchematic::UndoStateChanged()
{
    wxCommandEvent event(wxEVT_MENU, undoStateId_);
    event.SetEventObject(this);
    SendToParent(event);
}

void wxSchematic::StatusMessage(const std::string& text)
{
    auto* frame = wxDynamicCast(wxGetTopLevelParent(this), wxFrame);
    if (frame == nullptr || frame->GetStatusBar() == nullptr)
        return;
    // No message: the line shows the hint of what the user is doing again.
    frame->SetStatusText(text.empty() ? wxGetTranslation(StatusHintFor(editor_.GetState())) : wxString::FromUTF8(text),
                         0);
}

void wxSchematic::DecalCommand(const std::string& keyword)
{
    wxCommandEvent event(wxEVT_MENU, commandId_);
    event.SetString(wxString::FromUTF8(keyword));
    event.SetEventObject(this);
    SendToParent(event);
}

void wxSchematic::EditDecal(wxPartDecal& part)
{
    // The event only borrows the part; a handler that keeps the pointer has to drop it when the
    // part is removed.
    wxDecalEvent event(wxEVT_DECAL, 0, &part);
    event.SetEventObject(this);
    SendToParent(event);
}

} // namespace qvx::app::sw

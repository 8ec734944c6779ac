#pragma once

#include "switch/model/SchematicEditor.h"

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/panel.h>

#include <map>

namespace qvx::app::sw {

// The canvas asks its frame to edit this part (a right press on a text part).
class wxDecalEvent : public wxCommandEvent {
public:
    explicit wxDecalEvent(wxEventType type = wxEVT_NULL, int id = 0, wxPartDecal* decal = nullptr)
        : wxCommandEvent(type, id), decal_(decal)
    {
    }
    wxEvent* Clone() const override { return new wxDecalEvent(*this); }
    wxPartDecal* GetDecal() const { return decal_; }

private:
    wxPartDecal* decal_;
    wxDECLARE_DYNAMIC_CLASS(wxDecalEvent);
};
wxDECLARE_EVENT(wxEVT_DECAL, wxDecalEvent);

// The drawing area of the switch editor. It turns window events into the calls
// of its SchematicEditor (which holds the circuit and every editing rule) and
// draws what the editor holds: every change renders the whole circuit into a
// back buffer and asks for a paint; paint events only copy the buffer.
// What the parts report reaches the parent synchronously: the command id with a
// part's keyword as its text, the undo-state id, wxDecalEvent, the mouse wheel.
class wxSchematic : public wxPanel, private SchematicListener {
public:
    wxSchematic(wxWindow* parent, wxWindowID id, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);
    ~wxSchematic() override;

    SchematicEditor& Editor() { return editor_; }
    Circuit& GetCircuit() { return editor_.GetCircuit(); }

    void SetCommandId(int id) { commandId_ = id; }
    void SetUndoStateId(int id) { undoStateId_ = id; }
    // A typed key (its character, or WXK_DELETE) that the parent's menu command
    // `commandId` handles, so the key does what the menu entry does, log line and
    // all; the toolkit gives menu shortcuts without a modifier no key of their own.
    void SetKeyCommand(int keyCode, int commandId) { keyCommands_[keyCode] = commandId; }
    void SetGridShown(bool shown) { gridShown_ = shown; }
    bool IsGridShown() const { return gridShown_; }
    void SetOrigin(const wxPoint& origin);
    wxPoint GetOrigin() const;
    // The mode, with the cursor of the mode.
    void SetMode(int mode);

    // Renders into the back buffer and has the window repainted from it.
    void Redraw();
    const wxBitmap& BackBuffer() const { return buffer_; }
    // The grid tile: lines every `spacing` pixels on a tile of 50 spacings; a spacing
    // below 10 keeps the tile.
    void MakeGridTile(const wxColour& line, const wxColour& background, int spacing);

private:
    // SchematicListener
    void UndoStateChanged() override;
    void StatusMessage(const std::string& text) override;
    void RedrawRequested() override { Redraw(); }
    void DecalCommand(const std::string& keyword) override;
    void EditDecal(wxPartDecal& part) override;

    void Render(wxDC& dc);
    void RenderBuffer();
    void ShadeRubberBand();
    void UpdateCursor();
    void SendToParent(wxEvent& event);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnRightDown(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    SchematicEditor editor_;
    wxBitmap buffer_;
    wxBitmap gridTile_;
    bool gridShown_ = true;
    int commandId_ = -1;
    int undoStateId_ = -1;
    std::map<int, int> keyCommands_;
};

} // namespace qvx::app::sw

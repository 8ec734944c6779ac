#pragma once

#include "switch/model/Circuit.h"

#include <string>
#include <vector>

namespace qvx::app::sw {

class wxPD_Node;

// What the editor tells the canvas beyond what its circuit tells.
class SchematicListener : public CircuitListener {
public:
    // A part was operated in execute mode; the text is its type keyword.
    virtual void DecalCommand(const std::string&) {}
    // A right press asked to edit the part (a text part).
    virtual void EditDecal(wxPartDecal&) {}

protected:
    ~SchematicListener() = default;
};

// The keys the canvas passes on.
enum class EditorKey { F1, Escape, Delete, Space };

// How the user edits a circuit with mouse and keys: the three modes, the line being
// drawn with its bends, selection and dragging with the snap grid, the rubber band,
// and the frame's commands that change the circuit. The canvas turns its window
// events into these calls (positions in window pixels) and draws what it reads back.
class SchematicEditor : private CircuitListener {
public:
    // Modes.
    static constexpr int kModeEdit = 0;
    static constexpr int kModeDrawLines = 1;
    static constexpr int kModeExecute = 2;
    // Interaction states, as the frame's status hints know them.
    static constexpr int kStateEdit = 1;
    static constexpr int kStateDrawLines = 2;
    static constexpr int kStateLineFromInput = 3;
    static constexpr int kStateLineFromOutput = 4;
    static constexpr int kStateExecute = 5;
    static constexpr int kStateRubberBand = 6;
    // The frame places new parts on multiples of this.
    static constexpr int kPlacementSpacing = 10;

    SchematicEditor();
    ~SchematicEditor();
    SchematicEditor(const SchematicEditor&) = delete;
    SchematicEditor& operator=(const SchematicEditor&) = delete;

    Circuit& GetCircuit() { return circuit_; }
    const Circuit& GetCircuit() const { return circuit_; }
    void SetListener(SchematicListener* listener) { listener_ = listener; }

    // The view: circuit point shown at the window's top-left corner, window size, grid step.
    void SetOrigin(Point origin);
    Point GetOrigin() const { return origin_; }
    void SetWindowSize(Size size) { windowSize_ = size; }
    Size GetWindowSize() const { return windowSize_; }
    void SetSnap(int step) { snap_ = step < 1 ? 1 : step; }
    int GetSnap() const { return snap_; }
    int GetPlacementSpacing() const { return kPlacementSpacing; }

    // Mode 0 edit, 1 draw lines, 2 execute: the state follows, a pending line is
    // abandoned, the other modes clear the selection, arrows show while drawing lines.
    void SetMode(int mode);
    int GetMode() const { return mode_; }
    int GetState() const { return state_; }

    // Window events, positions in window pixels.
    void OnLeftDown(Point position, bool shift);
    void OnLeftUp(Point position);
    void OnMotion(Point position, bool shift);
    void OnRightDown(Point position);
    void OnKey(EditorKey key);

    // The line being drawn: the first click on a free connector starts it, a click
    // on a free connector of the other direction ends it; refusals go to the status line.
    bool PortClicked(DecalConnector* connector);
    // A bend at the point: a new node joins the line and its free end continues it.
    void AddNode(Point point);
    // Takes the last bend back: the node goes and the line ends where it came from.
    void StepBack(wxPD_Node& node);
    DecalConnector* GetPendingConnector() const { return pending_; }
    // Where the rubber line of a pending connector ends (circuit coordinates).
    Point GetLastMousePosition() const { return lastMouse_; }
    wxPartDecal* GetDragDecal() const { return drag_; }

    bool IsRubberBandActive() const { return rubberBandActive_; }
    // The band with its corners in order (circuit coordinates).
    Rect GetRubberBand() const { return Rect::FromCorners(bandStart_, bandEnd_); }

    // The frame's commands; each first abandons a line that is being drawn, so no
    // unfinished bend stays behind in the circuit or its undo steps. A new circuit
    // empties the status message.
    void NewCircuit();
    void LoadDefaultCircuit();
    bool LoadCircuitText(std::string_view text);
    bool Undo();
    bool Redo();
    bool DeleteSelection();
    void SelectAll();
    void ClearSelection();
    bool FlipSelected();
    wxPartDecal& AddDecalWithUndo(std::unique_ptr<wxPartDecal> part);
    bool RemoveDecalWithUndo(wxPartDecal* part);

    // Down to the grid, and to the nearest grid point (an exact half goes down).
    static Point SnapDown(Point point, int step);
    static Point SnapNearest(Point point, int step);

private:
    // CircuitListener: the circuit's news, forwarded; removals drop our pointers.
    void UndoStateChanged() override;
    void StatusMessage(const std::string& text) override;
    void RedrawRequested() override;
    void DecalRemoving(wxPartDecal& part) override;

    Point ToCircuit(Point position) const { return position + origin_; }
    int StateForMode() const;
    void Redraw();
    // Tells the frame of an operated part; the keyword is a copy, as the frame may
    // change the circuit meanwhile.
    void ReportCommand(std::string keyword);
    void StartRubberBand(Point point);
    void EndRubberBand();
    // Steps back every bend of the pending line and forgets the line.
    void AbandonLine();

    Circuit circuit_;
    SchematicListener* listener_ = nullptr;
    wxPartDecal* drag_ = nullptr;
    int state_ = kStateEdit;
    Size windowSize_;
    Point origin_;
    int snap_ = 1;
    int mode_ = kModeEdit;
    DecalConnector* pending_ = nullptr;
    // The nodes the pending line made, oldest first.
    std::vector<wxPD_Node*> freshNodes_;
    std::string pendingSnapshot_;
    Point lastMouse_;
    Point bandStart_;
    Point bandEnd_;
    bool rubberBandActive_ = false;
};

} // namespace qvx::app::sw

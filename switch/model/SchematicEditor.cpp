/*
 * Turns mouse, key and frame calls into changes of one Circuit, with the mode deciding what a
 * press means. A press can start a drag, a rubber band or a line; a release ends the first two,
 * while a line lives on over several clicks until a second connector, Escape or another command
 * ends it. drag_, pending_ and freshNodes_ are plain pointers to parts the circuit owns, so
 * removals come back through DecalRemoving, which clears them. Window positions are converted
 * once, on entry, and the work after that is in circuit coordinates.
 */
#include "switch/model/SchematicEditor.h"

#include "switch/model/SignalDecals.h"

#include <algorithm>

namespace qvx::app::sw {

SchematicEditor::SchematicEditor()
{
    circuit_.SetListener(this);
    SetMode(kModeEdit);
}

// circuit_ is the first data member and so the last destroyed, when freshNodes_ and the others are
// already gone. Detaching here keeps late news from the circuit from reaching a half-destroyed
// editor.
SchematicEditor::~SchematicEditor()
{
    circuit_.SetListener(nullptr);
}

void SchematicEditor::SetOrigin(Point origin)
{
    origin_ = origin;
    Redraw();
}

int SchematicEditor::StateForMode() const
{
    switch (mode_) {
        case kModeDrawLines: return kStateDrawLines;
        case kModeExecute: return kStateExecute;
        default: return kStateEdit;
    }
}

// A mode out of range is clamped: 7 becomes 2, -1 becomes 0. The line is abandoned while mode_
// still holds the old value; the state this may set is replaced by the last statement.
void SchematicEditor::SetMode(int mode)
{
    AbandonLine();
    mode_ = std::clamp(mode, kModeEdit, kModeExecute);
    if (mode_ != kModeEdit)
        circuit_.DeselectAll();
    DisplayFlags().showArrows = mode_ == kModeDrawLines;
    // A mode change may come between press and release. Both gestures are forgotten here, so the
    // later OnLeftUp finds no active band and selects nothing.
    drag_ = nullptr;
    rubberBandActive_ = false;
    Redraw();
    state_ = StateForMode();
}

// --- mouse and keys ---

void SchematicEditor::OnLeftDown(Point position, bool shift)
{
    const Point p = ToCircuit(position);
    wxPartDecal* d = circuit_.FindDecalAt(p);
    if (mode_ == kModeEdit && d) {
        // Every press on a part is an undo step, whether it moves or not.
        circuit_.PushUndo();
        circuit_.BringToFront(d);
        // A plain press on an unselected part makes it the only selection; on a selected part it
        // keeps the group, so that the whole group can be dragged. With shift the part is added,
        // or taken out if it was selected.
        if (!shift && !d->IsSelected())
            circuit_.DeselectAll();
        d->SetSelected(!(shift && d->IsSelected()));
        // The flag was set on the part itself, so the circuit's set has to be brought up to date
        // before Selection() is walked below.
        circuit_.RebuildSelectionSet();
        drag_ = d;
        // Press and motion points are both snapped down, so without shift they differ by whole
        // grid steps: with step 10, a press at x 23 counts as 20 and a move to 37 as 30.
        const Point q = SnapDown(p, snap_);
        d->SetGrabOffset(q);
        if (d->IsSelected()) {
            for (wxPartDecal* part : circuit_.Selection())
                part->SetGrabOffset(q);
        }
        Redraw();
    } else if (mode_ == kModeExecute && d) {
        // The frame may change the circuit when it hears of the action: d is not used after.
        switch (d->OnMouse(DecalMouse::LeftDown)) {
            case DecalAction::Execute: ReportCommand(d->GetTypeKeyword()); break;
            case DecalAction::Remove: circuit_.RemoveDecal(d); break;
            default: break;
        }
        Redraw();
    } else if (mode_ == kModeDrawLines && d) {
        DecalConnector* c = d->FreeConnectorAt(p);
        // PortClicked can start a line, end it or leave it alone. Only a line pending before and
        // gone after was finished; a refused connection keeps pending_ and must not give an undo
        // step.
        const bool wasPending = pending_ != nullptr;
        PortClicked(c);
        Redraw();
        if (c && wasPending && !pending_) {
            // The finished line is one undo step, back to before it was started.
            circuit_.PushUndo(std::move(pendingSnapshot_));
            circuit_.NotifyUndoState();
        }
    } else if (mode_ == kModeEdit) {
        // A click on a line toggles just that line and leaves the other selections; a click on
        // empty ground clears them. A rubber band starts in both cases.
        if (DecalConnector* line = circuit_.FindLineAt(p))
            line->SetConnectionSelected(!line->IsSelected());
        else
            circuit_.DeselectAll();
        StartRubberBand(p);
        Redraw();
    } else if (mode_ == kModeDrawLines && pending_) {
        AddNode(SnapNearest(p, snap_));
        Redraw();
    } else {
        Redraw();
    }
}

// The release is hit-tested afresh, so in execute mode it goes to the part under the pointer now,
// which need not be the one that was pressed.
void SchematicEditor::OnLeftUp(Point position)
{
    if (mode_ == kModeExecute) {
        if (wxPartDecal* d = circuit_.FindDecalAt(ToCircuit(position))) {
            if (d->OnMouse(DecalMouse::LeftUp) == DecalAction::Execute)
                ReportCommand(d->GetTypeKeyword());
        }
        Redraw();
    }
    drag_ = nullptr;
    EndRubberBand();
}

void SchematicEditor::OnMotion(Point position, bool shift)
{
    const Point p = ToCircuit(position);
    // The band is handled before the window check, so it can follow the pointer beyond the
    // window's edge; drags and lastMouse_ cannot.
    if (rubberBandActive_) {
        bandEnd_ = p;
        Redraw();
        return;
    }
    if (!Rect{origin_.x, origin_.y, windowSize_.width, windowSize_.height}.Contains(p))
        return;
    lastMouse_ = p;
    if (drag_) {
        // Shift lifts the grid: step 1 lets the part follow by single pixels.
        const Point q = SnapDown(p, shift ? 1 : snap_);
        if (drag_->IsSelected()) {
            for (wxPartDecal* part : circuit_.Selection())
                part->DragTo(q);
        } else {
            drag_->DragTo(q);
        }
    }
    if (drag_ || pending_)
        Redraw();
}

void SchematicEditor::OnRightDown(Point position)
{
    wxPartDecal* d = circuit_.FindDecalAt(ToCircuit(position));
    if (!d)
        return;
    const DecalAction action = d->OnMouse(DecalMouse::RightDown);
    Redraw();
    if (action == DecalAction::Edit && listener_)
        listener_->EditDecal(*d);
}

void SchematicEditor::OnKey(EditorKey key)
{
    switch (key) {
        case EditorKey::F1:
            // Only the mode changes; state and arrows stay as they were.
            if (mode_ != kModeEdit) {
                AbandonLine();
                mode_ = kModeEdit;
                Redraw();
            } else {
                mode_ = kModeDrawLines;
            }
            break;
        case EditorKey::Escape:
            if (mode_ != kModeDrawLines || !pending_)
                break;
            // Escape takes back one bend at a time. After two bends the first press removes the
            // second node, the next press removes the first node, and a third drops the line at
            // its starting connector.
            if (!freshNodes_.empty() && &pending_->GetOwner() == freshNodes_.back() &&
                freshNodes_.back()->GetUsedConnectorCount() < 2) {
                StepBack(*freshNodes_.back());
            } else {
                pending_ = nullptr;
                freshNodes_.clear();
                state_ = kStateDrawLines;
            }
            Redraw();
            break;
        case EditorKey::Delete: DeleteSelection(); break;
        case EditorKey::Space:
            if (mode_ == kModeDrawLines && pending_) {
                // The key event has no position, so the bend goes to the last pointer position
                // seen inside the window.
                AddNode(SnapNearest(lastMouse_, snap_));
                Redraw();
            }
            break;
    }
}

// --- the line being drawn ---

bool SchematicEditor::PortClicked(DecalConnector* connector)
{
    if (!connector || !connector->IsFree())
        return true;
    if (!pending_) {
        pending_ = connector;
        freshNodes_.clear();
        state_ = connector->IsInput() ? kStateLineFromInput : kStateLineFromOutput;
        // Taken before any bend is added, so undoing the finished line removes its nodes together
        // with its wires.
        pendingSnapshot_ = circuit_.GetCircuitText();
        return true;
    }
    if (!circuit_.Connect(*pending_, *connector))
        return false;
    pending_ = nullptr;
    freshNodes_.clear();
    state_ = kStateDrawLines;
    return true;
}

void SchematicEditor::AddNode(Point point)
{
    if (!pending_)
        return;
    auto made = std::make_unique<wxPD_Node>(point, circuit_.NewDecalName(), "");
    wxPD_Node* node = made.get();
    circuit_.AddDecal(std::move(made));
    // The node's input joins a line that comes from an output, one of its outputs a
    // line that comes from an input; its other end carries the line on.
    const bool fromOutput = pending_->IsOutput();
    DecalConnector& join = *node->GetConnector(fromOutput ? 0 : 1);
    DecalConnector& next = *node->GetConnector(fromOutput ? 1 : 0);
    // On refusal the new node goes again. pending_ still belongs to the earlier part, so
    // DecalRemoving leaves it alone and the line can continue from there.
    if (!circuit_.Connect(*pending_, join)) {
        circuit_.RemoveDecal(node);
        return;
    }
    freshNodes_.push_back(node);
    pending_ = &next;
    state_ = fromOutput ? kStateLineFromOutput : kStateLineFromInput;
}

void SchematicEditor::StepBack(wxPD_Node& node)
{
    if (!pending_ || &pending_->GetOwner() != &node)
        return;
    // The partner must be read before the node is removed. The choice mirrors AddNode: a line
    // leaving by an output came in at connector 0, one leaving by the input came in at connector
    // 1.
    DecalConnector* back = node.GetConnector(pending_->IsOutput() ? 0 : 1)->GetPartner();
    std::erase(freshNodes_, &node);
    circuit_.RemoveDecal(&node); // drops pending_
    pending_ = back;
    // Removing the node made DecalRemoving set the state of the mode; the line is still being
    // drawn, so the state for its direction is restored.
    if (back)
        state_ = back->IsInput() ? kStateLineFromInput : kStateLineFromOutput;
}

// Each StepBack moves pending_ to the previous node, so the loop runs from the newest bend to the
// oldest and stops at the starting connector, whose part stays. Without a pending line the state
// is left as it is.
void SchematicEditor::AbandonLine()
{
    while (pending_ && !freshNodes_.empty() && &pending_->GetOwner() == freshNodes_.back())
        StepBack(*freshNodes_.back());
    freshNodes_.clear();
    if (pending_) {
        pending_ = nullptr;
        state_ = StateForMode();
    }
}

// --- rubber band ---

void SchematicEditor::StartRubberBand(Point point)
{
    rubberBandActive_ = true;
    bandStart_ = bandEnd_ = point;
    state_ = kStateRubberBand;
}

// Runs at every left release, hence the early return. The band is switched off before selecting,
// so a redraw asked for meanwhile no longer shows it.
void SchematicEditor::EndRubberBand()
{
    if (!rubberBandActive_)
        return;
    rubberBandActive_ = false;
    state_ = StateForMode();
    circuit_.SelectInRect(GetRubberBand());
}

// --- commands ---

void SchematicEditor::NewCircuit()
{
    AbandonLine();
    circuit_.ClearAll();
    Redraw();
    circuit_.NotifyUndoState();
    SetMode(kModeEdit);
    circuit_.SetStatusMessage({});
}

void SchematicEditor::LoadDefaultCircuit()
{
    AbandonLine();
    circuit_.LoadDefaultCircuit();
    SetMode(kModeEdit);
}

bool SchematicEditor::LoadCircuitText(std::string_view text)
{
    // The mode stays as it is here, unlike in LoadDefaultCircuit and NewCircuit, which return to
    // edit mode.
    AbandonLine();
    return circuit_.LoadCircuitText(text);
}

bool SchematicEditor::Undo()
{
    AbandonLine();
    return circuit_.Undo();
}

bool SchematicEditor::Redo()
{
    AbandonLine();
    return circuit_.Redo();
}

bool SchematicEditor::DeleteSelection()
{
    AbandonLine();
    return circuit_.DeleteSelection();
}

void SchematicEditor::SelectAll()
{
    circuit_.SelectAllDecals();
    Redraw();
}

void SchematicEditor::ClearSelection()
{
    circuit_.DeselectAll();
    Redraw();
}

bool SchematicEditor::FlipSelected()
{
    return circuit_.FlipSelected();
}

wxPartDecal& SchematicEditor::AddDecalWithUndo(std::unique_ptr<wxPartDecal> part)
{
    AbandonLine();
    return circuit_.AddDecalWithUndo(std::move(part));
}

bool SchematicEditor::RemoveDecalWithUndo(wxPartDecal* part)
{
    AbandonLine();
    return circuit_.RemoveDecalWithUndo(part);
}

// --- snapping ---

Point SchematicEditor::SnapDown(Point point, int step)
{
    if (step < 1)
        step = 1;
    const auto down = [step](std::int32_t v) {
        // The remainder takes the sign of v, so negative values need the correction to go down and
        // not towards zero: with step 10, -3 gives -3, then 7, and ends at -10, while 23 ends at
        // 20.
        std::int32_t r = v % step;
        if (r < 0)
            r += step;
        return v - r;
    };
    return {down(point.x), down(point.y)};
}

Point SchematicEditor::SnapNearest(Point point, int step)
{
    if (step < 1)
        step = 1;
    Point snapped = SnapDown(point, step);
    // With step 10, 25 leaves 5 and stays at 20, while 26 goes to 30. With step 5 the half is 2,
    // so a rest of 3 goes up.
    if (point.x - snapped.x > (step >> 1))
        snapped.x += step;
    if (point.y - snapped.y > (step >> 1))
        snapped.y += step;
    return snapped;
}

// --- the circuit's news ---

void SchematicEditor::UndoStateChanged()
{
    if (listener_)
        listener_->UndoStateChanged();
}

void SchematicEditor::StatusMessage(const std::string& text)
{
    if (listener_)
        listener_->StatusMessage(text);
}

void SchematicEditor::RedrawRequested()
{
    if (listener_)
        listener_->RedrawRequested();
}

// Our own pointers are cleared before the news is passed on, so a listener that calls back into
// the editor no longer finds the part there.
void SchematicEditor::DecalRemoving(wxPartDecal& part)
{
    if (drag_ == &part)
        drag_ = nullptr;
    if (pending_ && &pending_->GetOwner() == &part) {
        pending_ = nullptr;
        state_ = StateForMode();
    }
    std::erase_if(freshNodes_, [&part](const wxPD_Node* node) { return node == &part; });
    if (listener_)
        listener_->DecalRemoving(part);
}

void SchematicEditor::ReportCommand(std::string keyword)
{
    if (listener_)
        listener_->DecalCommand(keyword);
}

void SchematicEditor::Redraw()
{
    RedrawRequested();
}

} // namespace qvx::app::sw

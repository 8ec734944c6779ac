/*
 * Owns the parts in parts_, whose order serves both drawing and searching. selection_ holds bare
 * pointers into it, so removal from a live circuit runs through RemoveDecalsWhere, which warns the
 * listener and prunes the selection before any part dies. Undoable operations push the circuit's
 * text before they change the circuit; Undo and Redo carry such texts between two stacks and
 * create the parts anew, so part pointers do not survive a step. AddDecal and DeleteSelected take
 * no undo step themselves; AddDecalWithUndo and DeleteSelection wrap them in one.
 */
#include "switch/model/Circuit.h"

#include "switch/model/DefaultCircuit.h"
#include "switch/model/SignalDecals.h"
#include "switch/model/TextDecals.h"
#include "switch/model/Translate.h"

#include <algorithm>
#include <unordered_set>

namespace qvx::app::sw {

Circuit::Circuit() = default;

Circuit::~Circuit()
{
    // The listener may be gone already: the parts go without telling it.
    listener_ = nullptr;
    selection_.clear();
    parts_.clear();
}

void Circuit::AddHandler(std::unique_ptr<wxPartDecalHandler> handler)
{
    handlers_.push_back(std::move(handler));
}

const wxPartDecalHandler* Circuit::FindHandler(std::string_view keyword) const
{
    for (const auto& handler : handlers_) {
        if (handler->GetTypeKeyword() == keyword)
            return handler.get();
    }
    return nullptr;
}

std::string Circuit::NewDecalName()
{
    // Counts before use, so the first name after ClearAll is P1.
    ++nameCounter_;
    std::string name = "P"; // built in two steps: "P" + std::to_string trips a false -Wrestrict in g++ 12
    name += std::to_string(nameCounter_);
    return name;
}

wxPartDecal& Circuit::AddDecal(std::unique_ptr<wxPartDecal> part)
{
    parts_.push_back(std::move(part));
    return *parts_.back();
}

wxPartDecal& Circuit::AddDecalWithUndo(std::unique_ptr<wxPartDecal> part)
{
    PushUndo();
    NotifyUndoState();
    return AddDecal(std::move(part));
}

bool Circuit::RemoveDecal(wxPartDecal* part)
{
    // Contains only compares addresses, so a null or already deleted pointer is ignored without
    // being read.
    if (Contains(part))
        RemoveDecalsWhere([part](const wxPartDecal& p) { return &p == part; });
    return true;
}

bool Circuit::RemoveDecalWithUndo(wxPartDecal* part)
{
    PushUndo();
    NotifyUndoState();
    return RemoveDecal(part);
}

void Circuit::RemoveDecalsWhere(const std::function<bool(const wxPartDecal&)>& doomed)
{
    // The test runs once per part, before anything changes. The listener then hears of each victim
    // while all of them still exist; it must not add or remove parts from there, as parts_ is
    // being walked.
    std::unordered_set<const wxPartDecal*> victims;
    for (const auto& part : parts_) {
        if (doomed(*part))
            victims.insert(part.get());
    }
    if (victims.empty())
        return;
    for (const auto& part : parts_) {
        if (victims.count(part.get()) && listener_)
            listener_->DecalRemoving(*part);
    }
    std::erase_if(selection_, [&](const wxPartDecal* p) { return victims.count(p) != 0; });
    // Destroying a part unlinks its connectors from their partners.
    std::erase_if(parts_, [&](const std::unique_ptr<wxPartDecal>& p) { return victims.count(p.get()) != 0; });
}

bool Circuit::Contains(const wxPartDecal* part) const
{
    return std::any_of(parts_.begin(), parts_.end(), [part](const auto& p) { return p.get() == part; });
}

wxPartDecal* Circuit::FindDecalAt(Point point) const
{
    for (const auto& part : parts_) {
        if (part->HitTest(point))
            return part.get();
    }
    return nullptr;
}

DecalConnector* Circuit::FindLineAt(Point point) const
{
    for (const auto& part : parts_) {
        if (DecalConnector* c = part->ConnectionAt(point))
            return c;
    }
    return nullptr;
}

wxPartDecal* Circuit::FindDecalByName(std::string_view name) const
{
    for (const auto& part : parts_) {
        if (part->GetName() == name)
            return part.get();
    }
    return nullptr;
}

wxPartDecal* Circuit::FindDecalByType(std::string_view keyword) const
{
    for (const auto& part : parts_) {
        if (part->GetTypeKeyword() == keyword)
            return part.get();
    }
    return nullptr;
}

void Circuit::BringToFront(wxPartDecal* part)
{
    const auto it = std::find_if(parts_.begin(), parts_.end(), [part](const auto& p) { return p.get() == part; });
    if (it == parts_.end())
        return;
    // B in A, B, C, D gives A, C, D, B. Only the owning pointers move, so bare pointers to the
    // parts stay valid.
    std::rotate(it, it + 1, parts_.end());
    RequestRedraw();
}

Size Circuit::GetExtent() const
{
    // Starting at 0 keeps negative positions from shrinking the result. Parts at (100, 40) and
    // (30, 200) give (180, 280).
    std::int32_t x = 0;
    std::int32_t y = 0;
    for (const auto& part : parts_) {
        x = std::max(x, part->GetPosition().x);
        y = std::max(y, part->GetPosition().y);
    }
    return {x + 80, y + 80};
}

// --- selection ---

void Circuit::RebuildSelectionSet()
{
    // The flags on the parts decide; selection_ is a copy that goes stale when a flag is set
    // directly, which is why FlipSelected rebuilds it first.
    selection_.clear();
    for (const auto& part : parts_) {
        if (part->IsSelected())
            selection_.push_back(part.get());
    }
}

void Circuit::SelectAllDecals()
{
    for (const auto& part : parts_)
        part->SetSelected(true);
    RebuildSelectionSet();
}

void Circuit::DeselectAll()
{
    for (const auto& part : parts_)
        part->SetSelected(false);
    selection_.clear();
}

void Circuit::SelectInRect(const Rect& rect)
{
    for (const auto& part : parts_) {
        if (rect.Contains(part->GetPosition()))
            part->SetSelected(true);
    }
    RebuildSelectionSet();
    RequestRedraw();
}

bool Circuit::HasSelection() const
{
    for (const auto& part : parts_) {
        if (part->IsSelected())
            return true;
        for (int i = 0; i < part->GetConnectorCount(); ++i) {
            if (part->GetConnector(i)->IsSelected())
                return true;
        }
    }
    return false;
}

// Wires are cut after the selected parts have gone, and cutting can loosen nodes the first
// clean-up kept, hence the second one. Unlink removes no part, so the loop over parts_ stays
// valid.
void Circuit::DeleteSelected()
{
    RemoveDecalsWhere([](const wxPartDecal& p) { return p.IsSelected(); });
    RemoveUnusedNodes();
    for (const auto& part : parts_) {
        for (int i = 0; i < part->GetConnectorCount(); ++i) {
            DecalConnector* c = part->GetConnector(i);
            if (c->IsSelected())
                c->Unlink();
        }
    }
    RemoveUnusedNodes();
    selection_.clear();
}

bool Circuit::DeleteSelection()
{
    if (!HasSelection())
        return false;
    // Taken after the check, so an empty selection leaves no step, and before the deletion, so the
    // step holds the old circuit.
    PushUndo();
    DeleteSelected();
    NotifyUndoState();
    RequestRedraw();
    return true;
}

bool Circuit::FlipSelected()
{
    RebuildSelectionSet();
    if (selection_.empty())
        return false;
    PushUndo();
    for (wxPartDecal* part : selection_)
        part->FlipHorizontal();
    NotifyUndoState();
    RequestRedraw();
    return true;
}

void Circuit::RemoveUnusedNodes()
{
    // Peels loose nodes; taking one away can leave its neighbours loose. The nodes that
    // go are the same in any order, so the wires are cut as each node is found.
    const auto looseNode = [](wxPartDecal* part) {
        const auto* node = dynamic_cast<const wxPD_Node*>(part);
        return node && node->IsLoose();
    };
    // Starts from the nodes that are loose now. On a dead end of nodes A, B, C with C at the tip,
    // C goes first, its cut wire makes B loose, and B then does the same to A.
    std::vector<wxPartDecal*> work;
    for (const auto& part : parts_) {
        if (looseNode(part.get()))
            work.push_back(part.get());
    }
    std::unordered_set<const wxPartDecal*> doomed;
    while (!work.empty()) {
        wxPartDecal* node = work.back();
        work.pop_back();
        // A node can be listed twice, once from the first scan and once as a neighbour.
        if (doomed.count(node) || !looseNode(node))
            continue;
        doomed.insert(node);
        for (int i = 0; i < node->GetConnectorCount(); ++i) {
            DecalConnector* c = node->GetConnector(i);
            if (!c->GetPartner())
                continue;
            // Read before Unlink, which ends the partnership.
            wxPartDecal* neighbour = &c->GetPartner()->GetOwner();
            c->Unlink();
            if (!doomed.count(neighbour) && looseNode(neighbour))
                work.push_back(neighbour);
        }
    }
    // Parts are destroyed only now, because work and doomed hold bare pointers to them.
    if (!doomed.empty())
        RemoveDecalsWhere([&](const wxPartDecal& p) { return doomed.count(&p) != 0; });
}

// Leaves both history stacks alone; StepHistory and LoadDefaultCircuit rely on that when they
// clear the circuit in mid-step.
void Circuit::ClearAll()
{
    RemoveDecalsWhere([](const wxPartDecal&) { return true; });
    selection_.clear();
    nameCounter_ = 0;
}

// --- wires ---

std::string Circuit::ConnectionRefusal(const DecalConnector& a, const DecalConnector& b)
{
    // Tested before the busy check, so two outputs get the IN/OUT text even when one is already
    // wired; two ports of one part get it too.
    if (a.GetDirection() == b.GetDirection() || &a.GetOwner() == &b.GetOwner())
        return Tr(kInOutRefusal);
    if (!a.IsFree() || !b.IsFree())
        return Tr(kBusyRefusal);
    return {};
}

bool Circuit::Connect(DecalConnector& a, DecalConnector& b)
{
    const std::string refusal = ConnectionRefusal(a, b);
    if (!refusal.empty()) {
        SetStatusMessage(refusal);
        return false;
    }
    DecalConnector::Link(a, b);
    return true;
}

bool Circuit::ConnectByNames(std::string_view a, std::string_view b)
{
    const std::string refusal = ConnectNamed(a, b, nullptr);
    if (!refusal.empty())
        SetStatusMessage(refusal);
    return refusal.empty();
}

// --- text parts ---

void Circuit::EditText(wxPD_Text& part, std::string text, int sizeIndex, int foregroundIndex, int backgroundIndex)
{
    if (!Contains(&part))
        return;
    PushUndo();
    part.SetSizeIndex(sizeIndex);
    part.SetText(std::move(text));
    part.SetForeground(foregroundIndex);
    part.SetBackground(backgroundIndex);
    part.UpdateLayout();
    NotifyUndoState();
    RequestRedraw();
}

// --- undo ---

bool Circuit::StepHistory(std::deque<std::string>& from, std::deque<std::string>& to)
{
    if (from.empty())
        return false;
    // With undo texts A, B and circuit C, Undo leaves A on the undo stack, puts C on the redo
    // stack and restores B; Redo reverses that. The current text has to be saved before ClearAll
    // empties the circuit.
    const std::string snapshot = std::move(from.back());
    from.pop_back();
    to.push_back(GetCircuitText());
    ClearAll();
    // Not LoadCircuitText, which would notify and redraw a second time.
    LoadFromText(snapshot);
    NotifyUndoState();
    RequestRedraw();
    return true;
}

bool Circuit::Undo()
{
    return StepHistory(undo_, redo_);
}

bool Circuit::Redo()
{
    return StepHistory(redo_, undo_);
}

void Circuit::ClearHistory()
{
    undo_.clear();
    redo_.clear();
}

void Circuit::LoadDefaultCircuit()
{
    PushUndo();
    ClearAll();
    // The listener sees the empty circuit first; LoadCircuitText reports again when the parts are
    // in.
    RequestRedraw();
    NotifyUndoState();
    LoadCircuitText(kDefaultCircuitText);
}

// --- notifications ---

void Circuit::SetStatusMessage(std::string text)
{
    // Kept even without a listener, for GetStatusMessage.
    statusMessage_ = std::move(text);
    if (listener_)
        listener_->StatusMessage(statusMessage_);
}

void Circuit::NotifyUndoState()
{
    if (listener_)
        listener_->UndoStateChanged();
}

// The canvas renders the whole circuit before this returns, so callers must not be halfway through
// a change.
void Circuit::RequestRedraw()
{
    if (listener_)
        listener_->RedrawRequested();
}

} // namespace qvx::app::sw

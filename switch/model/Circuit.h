#pragma once

#include "switch/model/Geometry.h"
#include "switch/model/PartDecal.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <wx/translation.h>

namespace qvx::app::sw {

class wxPD_Text;

// What a circuit tells the window that shows it. Every call is synchronous.
class CircuitListener {
public:
    // The undo stack or the set of parts changed (the frame updates its palette).
    virtual void UndoStateChanged() {}
    // A text for the status line: a refused connection, the records a load refused;
    // empty when a new or completely loaded circuit has nothing to say.
    virtual void StatusMessage(const std::string&) {}
    // The drawing must be rendered again.
    virtual void RedrawRequested() {}
    // The part is about to be deleted: drop every pointer to it and its connectors.
    virtual void DecalRemoving(wxPartDecal&) {}

protected:
    ~CircuitListener() = default;
};

// The circuit of the switch matrix: the parts in drawing order (the first is drawn
// first), the factories by type keyword, the name counter, the wires, the selection,
// the circuit text, the netlist, the undo and redo stacks and the status message.
// The canvas wraps it; every removal goes through it, so it can tell the canvas.
class Circuit {
public:
    using PartList = std::vector<std::unique_ptr<wxPartDecal>>;

    // Texts of the catalogue, shown through Tr.
    static constexpr const char* kInOutRefusal = wxTRANSLATE("Error: Connection only between IN and OUT ports");
    static constexpr const char* kBusyRefusal = wxTRANSLATE("Error: This port is already connected");
    static constexpr const char* kSignalLoopText =
        wxTRANSLATE("Signal loop!\nYou have drawn a recursive signal loop. This is not allowed!");
    // Part names carry numbers up to this; the name counter never wraps.
    static constexpr std::int64_t kNameNumberLimit = 999999999;

    Circuit();
    ~Circuit();
    Circuit(const Circuit&) = delete;
    Circuit& operator=(const Circuit&) = delete;

    void SetListener(CircuitListener* listener) { listener_ = listener; }

    // Factories: the first one whose keyword equals the text (case-sensitive), or null.
    void AddHandler(std::unique_ptr<wxPartDecalHandler> handler);
    const wxPartDecalHandler* FindHandler(std::string_view keyword) const;

    // "P" and the next number.
    std::string NewDecalName();
    std::uint32_t GetNameCounter() const { return nameCounter_; }

    // Parts: appended on top of the drawing, no undo step.
    wxPartDecal& AddDecal(std::unique_ptr<wxPartDecal> part);
    wxPartDecal& AddDecalWithUndo(std::unique_ptr<wxPartDecal> part);
    // Deletes the part when it is in the circuit (its wires go with it); true in any case.
    bool RemoveDecal(wxPartDecal* part);
    bool RemoveDecalWithUndo(wxPartDecal* part);
    const PartList& Parts() const { return parts_; }
    bool Contains(const wxPartDecal* part) const;

    // The first part in drawing order under the point, that is the bottom-most one.
    wxPartDecal* FindDecalAt(Point point) const;
    // The first connector whose wire passes the point.
    DecalConnector* FindLineAt(Point point) const;
    wxPartDecal* FindDecalByName(std::string_view name) const;
    wxPartDecal* FindDecalByType(std::string_view keyword) const;
    // Moves the part to the top of the drawing.
    void BringToFront(wxPartDecal* part);
    // (largest x + 80, largest y + 80) over the part positions; (80, 80) without parts.
    Size GetExtent() const;

    // Selection: the parts whose own flag is set, in drawing order.
    const std::vector<wxPartDecal*>& Selection() const { return selection_; }
    void RebuildSelectionSet();
    void SelectAllDecals();
    // Every part unselected (selected wires keep their mark).
    void DeselectAll();
    // Adds every part whose anchor lies inside the rectangle.
    void SelectInRect(const Rect& rect);
    // A part or a wire is selected.
    bool HasSelection() const;
    // Removes the selected parts and wires and the nodes they leave loose.
    void DeleteSelected();
    // The same as one undo step; false (and no step) with nothing selected.
    bool DeleteSelection();
    // Mirrors the selected parts as one undo step; false with none selected.
    bool FlipSelected();
    // Removes every NODE that has fewer than two wires, until none is left.
    void RemoveUnusedNodes();
    // Every part and wire removed, the name counter back to 0.
    void ClearAll();

    // Joins an input and an output of two different parts, both free; otherwise the
    // status line says why and nothing changes.
    bool Connect(DecalConnector& a, DecalConnector& b);
    // "name:index" twice (a name alone means connector 0), in either order.
    bool ConnectByNames(std::string_view a, std::string_view b);
    // max becomes the number after the first "P" of the name when that is larger;
    // false for a number beyond kNameNumberLimit.
    static bool UpdateNameCounter(std::uint32_t& max, std::string_view name);

    // The circuit text: every part's record, then every wire once from its output end.
    std::string GetCircuitText() const;
    // Adds the parts and wires of a circuit text (UTF-8, or Windows-1252 from older
    // files). Records that cannot be taken are skipped and the status line names the
    // first; true when every record was taken. No undo step, no redraw.
    bool LoadFromText(std::string_view text);
    // LoadFromText, then a redraw and an undo-state change; a text taken whole
    // empties the status message.
    bool LoadCircuitText(std::string_view text);
    // One undo step, everything removed, the factory 1:1 circuit loaded.
    void LoadDefaultCircuit();

    // Sets the text part's contents as one undo step (the text dialog's "Modify Text").
    void EditText(wxPD_Text& part, std::string text, int sizeIndex, int foregroundIndex, int backgroundIndex);

    // Undo and redo: whole circuit texts, newest at the back, no depth limit.
    void PushUndo() { undo_.push_back(GetCircuitText()); }
    void PushUndo(std::string snapshot) { undo_.push_back(std::move(snapshot)); }
    bool Undo();
    bool Redo();
    void ClearHistory();
    std::size_t UndoDepth() const { return undo_.size(); }
    std::size_t RedoDepth() const { return redo_.size(); }
    void MarkSaved() { savedUndoDepth_ = undo_.size(); }
    std::size_t SavedUndoDepth() const { return savedUndoDepth_; }
    bool IsModified() const { return undo_.size() != savedUndoDepth_; }

    // One line per sink with the statements from the sink back to its source; empty,
    // with a balloon at the part met twice, when a path runs in a loop.
    std::string GetNetlist();
    void RemoveBalloons();

    const std::string& GetStatusMessage() const { return statusMessage_; }
    void SetStatusMessage(std::string text);

    void NotifyUndoState();
    void RequestRedraw();

private:
    // Why two connectors cannot be joined; empty when they can.
    static std::string ConnectionRefusal(const DecalConnector& a, const DecalConnector& b);
    // The parts by name while a text loads (the first of a name), so that reading
    // stays linear in the size of the text.
    using NameIndex = std::unordered_map<std::string_view, wxPartDecal*>;
    wxPartDecal* FindByName(std::string_view name, const NameIndex* names) const;
    // Joins two "name:index" ends; the reason when it cannot.
    std::string ConnectNamed(std::string_view a, std::string_view b, const NameIndex* names);
    // Reads one record; the reason when it is refused.
    std::string LoadRecordLine(std::string_view line, std::uint32_t& maxNumber, NameIndex& names);
    // Restores the newest snapshot of one stack and keeps the current circuit on the other.
    bool StepHistory(std::deque<std::string>& from, std::deque<std::string>& to);
    // Deletes every part the test picks in one pass, telling the listener first.
    void RemoveDecalsWhere(const std::function<bool(const wxPartDecal&)>& doomed);

    CircuitListener* listener_ = nullptr;
    std::uint32_t nameCounter_ = 0;
    PartList parts_;
    std::vector<std::unique_ptr<wxPartDecalHandler>> handlers_;
    std::vector<wxPartDecal*> selection_;
    std::deque<std::string> undo_;
    std::deque<std::string> redo_;
    std::size_t savedUndoDepth_ = 0;
    std::string statusMessage_;
};

} // namespace qvx::app::sw

#pragma once

#include "switch/model/Geometry.h"
#include "switch/model/RecordFields.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace qvx::app::sw {

class wxPartDecal;

enum class ConnectorDirection : std::int32_t { Input = 0, Output = 1 };

// One connection point of a part. A wire joins two connectors symmetrically; each
// end points at the other, and destroying either end unlinks both.
class DecalConnector {
public:
    static constexpr int kRadius = 10;

    DecalConnector(int index, wxPartDecal& owner, int dx, int dy, ConnectorDirection direction);
    ~DecalConnector();
    // A partner points at this object: connectors never move or copy.
    DecalConnector(const DecalConnector&) = delete;
    DecalConnector& operator=(const DecalConnector&) = delete;

    int GetIndex() const { return index_; }
    wxPartDecal& GetOwner() const { return owner_; }
    Point GetOffset() const { return offset_; }
    void SetOffset(int dx, int dy);
    // Relative to the owner's anchor.
    Rect GetHitRect() const { return hitRect_; }
    Point GetAbsolutePosition() const;
    Rect GetAbsoluteHitRect() const;

    ConnectorDirection GetDirection() const { return direction_; }
    bool IsInput() const { return direction_ == ConnectorDirection::Input; }
    bool IsOutput() const { return direction_ == ConnectorDirection::Output; }
    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // Enabled and without a wire.
    bool IsFree() const { return enabled_ && !partner_; }
    DecalConnector* GetPartner() const { return partner_; }

    // The selection mark of this connector's wire, set on both ends.
    bool IsSelected() const { return selected_; }
    void SetConnectionSelected(bool selected);
    // Removes the wire from both ends and clears both selection marks.
    void Unlink();

private:
    friend class Circuit; // the one place that checks and makes wires
    static void Link(DecalConnector& a, DecalConnector& b);

    Rect hitRect_;
    bool enabled_ = true;
    int index_;
    wxPartDecal& owner_;
    Point offset_;
    bool selected_ = false;
    ConnectorDirection direction_;
    DecalConnector* partner_ = nullptr;
};

// What a part asks the canvas to do when it gets a mouse event.
enum class DecalAction { None = 0, Execute = 1, Remove = 2, Edit = 3 };
// The mouse events a part is given: left press and release in execute mode, right
// press in every mode.
enum class DecalMouse { LeftDown, LeftUp, RightDown };

// The switches the drawing of every part reads; process-wide, all off at start.
struct DecalDisplayFlags {
    bool showArrows = false;
    bool showOutputHotSpots = false;
    bool showInputHotSpots = false;
};
DecalDisplayFlags& DisplayFlags();

// One part of a circuit: anchor (left edge and vertical centre of the body), body
// size, orientation (2 is the left-to-right signal flow, 0 its mirror image), name,
// type keyword, free text, selection mark and the connectors, which the type makes
// once in its constructor. Parts are owned by their circuit and never copied.
class wxPartDecal {
public:
    wxPartDecal(Point position, std::string name, std::string text);
    virtual ~wxPartDecal() = default;
    wxPartDecal(const wxPartDecal&) = delete;
    wxPartDecal& operator=(const wxPartDecal&) = delete;

    // Light yellow, or a deeper yellow when selected.
    virtual Rgb GetFillColour() const;
    virtual DecalAction OnMouse(DecalMouse event);

    const std::string& GetName() const { return name_; }
    const std::string& GetTypeKeyword() const { return typeKeyword_; }
    const std::string& GetText() const { return text_; }
    // The part's statement in a netlist line; empty for parts that are passed through.
    virtual std::string GetNetlistText() const { return {}; }
    // The part's record line (without line end); empty for parts that are never stored.
    virtual std::string SaveRecord() const;
    // Reads a whole record line into the part (the factory chose the type by field 0).
    // False, with the reason in problem, when the record is not one this type writes.
    virtual bool LoadRecord(const RecordLine& record, std::string& problem);

    DecalConnector* GetConnector(int index);
    const DecalConnector* GetConnector(int index) const;
    int GetConnectorCount() const { return static_cast<int>(connectors_.size()); }
    // Connectors that are not free.
    int GetUsedConnectorCount() const;

    // The part that drives this one, or null.
    virtual wxPartDecal* GetUpstreamDecal() const = 0;
    // Whether a netlist line starts here (an output of the matrix or a receiver).
    virtual bool IsSink() const { return false; }

    Point GetPosition() const { return position_; }
    Size GetSize() const { return size_; }
    int GetOrientation() const { return orientation_; }
    // (x, y - height/2, width, height).
    Rect GetBodyBox() const;

    // "LINE,name:i,partner:j" + line feed for each wire that leaves a connector of that direction.
    std::string SaveConnections(ConnectorDirection direction) const;

    // The body box or any connector's hit rectangle holds the point.
    bool HitTest(Point point) const;
    // The first connector whose wire passes the point (a 3-pixel band for straight wires).
    DecalConnector* ConnectionAt(Point point);
    // The first free connector whose hit rectangle holds the point.
    DecalConnector* FreeConnectorAt(Point point);

    void DragTo(Point point) { position_ = point - grabOffset_; }
    void SetGrabOffset(Point point) { grabOffset_ = point - position_; }
    void SetPosition(Point point) { position_ = point; }
    // Mirrors the part: two-sided types swap orientations 0 and 2, the symmetric ones
    // take their fixed orientation; the connectors move with it.
    void FlipHorizontal();
    virtual void LayoutConnectors(int orientation);

    bool IsSelected() const { return selected_; }
    void SetSelected(bool selected) { selected_ = selected; }

protected:
    // The orientation a flip gives; two-sided types: 0 after 2, 2 after anything else.
    virtual int FlipOrientation() const { return orientation_ == 2 ? 0 : 2; }

    // Checks the field count (every type writes a fixed number) and reads name, x, y
    // and orientation; then lays the connectors out for the orientation.
    bool LoadBaseFields(const RecordLine& record, std::size_t fieldCount, std::string& problem);
    bool LoadBaseFields(const RecordLine& record, std::size_t minFields, std::size_t maxFields, std::string& problem);

    DecalConnector& AddConnector(int dx, int dy, ConnectorDirection direction);
    // The owner of the partner of connector i, or null when it has no wire.
    wxPartDecal* PartnerOwner(int index) const;

    void SetTypeKeyword(std::string keyword) { typeKeyword_ = std::move(keyword); }
    void SetSize(Size size) { size_ = size; }
    void SetFreeText(std::string text) { text_ = std::move(text); }
    void SetOrientation(int orientation) { orientation_ = orientation; }

private:
    Point position_;
    Size size_{50, 30};
    Point grabOffset_;
    std::string text_;
    std::string name_;
    std::string typeKeyword_;
    std::int32_t orientation_ = 2;
    bool selected_ = false;
    // A deque: connectors are made in place and never move, so partners stay valid.
    std::deque<DecalConnector> connectors_;
};

// Makes an empty part of one type when a circuit is read.
class wxPartDecalHandler {
public:
    explicit wxPartDecalHandler(std::string keyword = "PARTDECAL") : typeKeyword_(std::move(keyword)) {}
    virtual ~wxPartDecalHandler() = default;

    const std::string& GetTypeKeyword() const { return typeKeyword_; }
    // A new part at (0, 0) with an empty name and text; the record read next fills it.
    virtual std::unique_ptr<wxPartDecal> CreateDecal() const = 0;

private:
    std::string typeKeyword_;
};

} // namespace qvx::app::sw

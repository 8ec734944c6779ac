/*
 * Implements the geometry, wiring and record text that parts have in common. A connector stores
 * its offset from its owner's anchor and computes absolute positions on demand, so moving a part
 * needs no update of its connectors. A wire is just two connectors pointing at each other, so Link
 * and Unlink have to change both ends together. Loading a record ends with LayoutConnectors, which
 * derived types can override to place their connectors for the new orientation.
 */
#include "switch/model/PartDecal.h"

#include "switch/model/Translate.h"

#include <cstdlib>

namespace qvx::app::sw {

namespace {

// Centres a square of twice kRadius on p: an offset of (0, 15) gives (-10, 5, 20, 20).
Rect HitRectAround(Point p)
{
    const int r = DecalConnector::kRadius;
    return {p.x - r, p.y - r, 2 * r, 2 * r};
}

} // namespace

DecalDisplayFlags& DisplayFlags()
{
    static DecalDisplayFlags flags;
    return flags;
}

// --- DecalConnector ---

DecalConnector::DecalConnector(int index, wxPartDecal& owner, int dx, int dy, ConnectorDirection direction)
    : hitRect_(HitRectAround({dx, dy})), index_(index), owner_(owner), offset_{dx, dy}, direction_(direction)
{
}

DecalConnector::~DecalConnector()
{
    Unlink();
}

void DecalConnector::SetOffset(int dx, int dy)
{
    offset_ = {dx, dy};
    hitRect_ = HitRectAround(offset_);
}

Point DecalConnector::GetAbsolutePosition() const
{
    return owner_.GetPosition() + offset_;
}

Rect DecalConnector::GetAbsoluteHitRect() const
{
    return HitRectAround(GetAbsolutePosition());
}

void DecalConnector::SetConnectionSelected(bool selected)
{
    selected_ = selected;
    if (partner_)
        partner_->selected_ = selected;
}

// The destructor relies on this, so that a partner that outlives the connector is not left with a
// dangling pointer. Without a wire it only clears the mark.
void DecalConnector::Unlink()
{
    if (partner_) {
        partner_->partner_ = nullptr;
        partner_->selected_ = false;
        partner_ = nullptr;
    }
    selected_ = false;
}

// Overwrites any partner the two had without telling it, so both must be without a wire before the
// call.
void DecalConnector::Link(DecalConnector& a, DecalConnector& b)
{
    a.partner_ = &b;
    b.partner_ = &a;
}

// --- wxPartDecal ---

wxPartDecal::wxPartDecal(Point position, std::string name, std::string text)
    : position_(position), text_(std::move(text)), name_(std::move(name))
{
}

Rgb wxPartDecal::GetFillColour() const
{
    return selected_ ? Rgb{255, 255, 192} : Rgb{255, 255, 224};
}

DecalAction wxPartDecal::OnMouse(DecalMouse)
{
    return DecalAction::None;
}

std::string wxPartDecal::SaveRecord() const
{
    return typeKeyword_ + "," + name_ + "," + std::to_string(position_.x) + "," + std::to_string(position_.y) + "," +
        std::to_string(orientation_);
}

bool wxPartDecal::LoadRecord(const RecordLine& record, std::string& problem)
{
    return LoadBaseFields(record, 5, problem);
}

bool wxPartDecal::LoadBaseFields(const RecordLine& record, std::size_t fieldCount, std::string& problem)
{
    return LoadBaseFields(record, fieldCount, fieldCount, problem);
}

bool wxPartDecal::LoadBaseFields(const RecordLine& record, std::size_t minFields, std::size_t maxFields,
                                 std::string& problem)
{
    if (record.Count() < minFields || record.Count() > maxFields) {
        problem = Tr("wrong number of fields") + " (" + std::to_string(record.Count()) + ")";
        return false;
    }
    const std::string_view name = record.Field(1);
    // SaveConnections writes each end as name:index, so a colon inside a name would make that text
    // ambiguous.
    if (name.empty() || name.find(':') != std::string_view::npos) {
        problem = Tr("a part name must not be empty nor hold \":\"");
        return false;
    }
    const auto x = ReadBoundedNumber(record.Field(2), -kCoordinateLimit, kCoordinateLimit);
    const auto y = ReadBoundedNumber(record.Field(3), -kCoordinateLimit, kCoordinateLimit);
    if (!x || !y) {
        problem = Tr("the position lies outside the drawing");
        return false;
    }
    const auto orientation = ReadBoundedNumber(record.Field(4), 0, 3);
    if (!orientation) {
        problem = Tr("the orientation is not 0 to 3");
        return false;
    }
    // Nothing is assigned until every check has passed, so a rejected record leaves the part as it
    // was.
    name_ = std::string(name);
    position_ = {*x, *y};
    orientation_ = *orientation;
    LayoutConnectors(orientation_);
    return true;
}

DecalConnector* wxPartDecal::GetConnector(int index)
{
    return index >= 0 && index < GetConnectorCount() ? &connectors_[static_cast<std::size_t>(index)] : nullptr;
}

const DecalConnector* wxPartDecal::GetConnector(int index) const
{
    return index >= 0 && index < GetConnectorCount() ? &connectors_[static_cast<std::size_t>(index)] : nullptr;
}

// A disabled connector counts as used even when it has no wire, because IsFree requires both
// conditions.
int wxPartDecal::GetUsedConnectorCount() const
{
    int used = 0;
    for (const DecalConnector& c : connectors_) {
        if (!c.IsFree())
            ++used;
    }
    return used;
}

Rect wxPartDecal::GetBodyBox() const
{
    return {position_.x, position_.y - size_.height / 2, size_.width, size_.height};
}

// For a wire from an output to an input, asking both parts for the same direction writes it once
// instead of twice.
std::string wxPartDecal::SaveConnections(ConnectorDirection direction) const
{
    std::string out;
    for (const DecalConnector& c : connectors_) {
        const DecalConnector* partner = c.GetPartner();
        if (!partner || c.GetDirection() != direction)
            continue;
        out += "LINE," + name_ + ":" + std::to_string(c.GetIndex()) + "," + partner->GetOwner().GetName() + ":" +
            std::to_string(partner->GetIndex()) + "\n";
    }
    return out;
}

bool wxPartDecal::HitTest(Point point) const
{
    Rect box = GetBodyBox();
    for (const DecalConnector& c : connectors_)
        box = box.Union(c.GetAbsoluteHitRect());
    return box.Contains(point);
}

DecalConnector* wxPartDecal::ConnectionAt(Point point)
{
    for (DecalConnector& c : connectors_) {
        const DecalConnector* partner = c.GetPartner();
        if (!partner)
            continue;
        const Point a = c.GetAbsolutePosition();
        const Point b = partner->GetAbsolutePosition();
        // A slanted wire is hit anywhere in the rectangle its two ends span, not only along the
        // line.
        Rect wire = Rect::FromCorners(a, b);
        // A vertical wire at x 50 becomes a band that starts at 49 and is 3 wide; at x 0 it is not
        // shifted, so the band starts at 0.
        if (wire.width == 0) {
            wire.width = 3;
            if (wire.x > 0)
                wire.x -= 1;
        }
        if (wire.height == 0) {
            wire.height = 3;
            if (wire.y > 0)
                wire.y -= 1;
        }
        if (wire.Contains(point))
            return &c;
    }
    return nullptr;
}

DecalConnector* wxPartDecal::FreeConnectorAt(Point point)
{
    // Hit rectangles are relative to the anchor, so the point is moved into the same system first.
    const Point relative = point - position_;
    for (DecalConnector& c : connectors_) {
        if (c.GetHitRect().Contains(relative) && c.IsFree())
            return &c;
    }
    return nullptr;
}

void wxPartDecal::FlipHorizontal()
{
    orientation_ = FlipOrientation();
    LayoutConnectors(orientation_);
}

// Does nothing here, so a type that does not override it keeps its connector offsets when flipped
// or loaded.
void wxPartDecal::LayoutConnectors(int) {}

DecalConnector& wxPartDecal::AddConnector(int dx, int dy, ConnectorDirection direction)
{
    // The count is read before the new connector is added, so its index equals its place in the
    // deque, where GetConnector looks it up.
    return connectors_.emplace_back(GetConnectorCount(), *this, dx, dy, direction);
}

wxPartDecal* wxPartDecal::PartnerOwner(int index) const
{
    // An index out of range gives null just as a missing wire does.
    const DecalConnector* c = GetConnector(index);
    return c && c->GetPartner() ? &c->GetPartner()->GetOwner() : nullptr;
}

} // namespace qvx::app::sw

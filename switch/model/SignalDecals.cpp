/*
 * Builds the driver, hub, node and switch parts from a base part, a type keyword and a fixed row
 * of connectors. The order of the AddConnector calls sets the indices, and GetUpstreamDecal,
 * LayoutConnectors and the editor's bends rely on them. LayoutConnectors moves the connectors when
 * the orientation changes, with 2 as one layout and any other value as its mirror image. The
 * switches also hold a state that OnMouse flips, that the record carries and that decides which
 * input is followed upstream.
 */
#include "switch/model/SignalDecals.h"

#include "libqvxcommon/core/NumberText.h"

namespace qvx::app::sw {

// --- wxPD_Driver ---

std::unique_ptr<wxPartDecal> wxPD_Driver::CreateEmpty()
{
    return std::make_unique<wxPD_Driver>(Point{}, "", "");
}

wxPD_Driver::wxPD_Driver(Point position, std::string name, std::string text)
    : wxPartDecal(position, std::move(name), std::move(text))
{
    SetTypeKeyword(kKeyword);
    AddConnector(0, 0, ConnectorDirection::Input);
    AddConnector(50, 0, ConnectorDirection::Output);
}

void wxPD_Driver::LayoutConnectors(int orientation)
{
    const bool normal = orientation == 2;
    GetConnector(0)->SetOffset(normal ? 0 : 50, 0);
    GetConnector(1)->SetOffset(normal ? 50 : 0, 0);
}

// --- wxPD_Hub ---

std::unique_ptr<wxPartDecal> wxPD_Hub::CreateEmpty()
{
    return std::make_unique<wxPD_Hub>(Point{}, "", "");
}

wxPD_Hub::wxPD_Hub(Point position, std::string name, std::string text)
    : wxPartDecal(position, std::move(name), std::move(text))
{
    SetTypeKeyword(kKeyword);
    SetSize({50, 50});
    AddConnector(0, 0, ConnectorDirection::Input);
    for (int i = 1; i <= 3; ++i)
        AddConnector(0, 0, ConnectorDirection::Output);
    // The connectors are added at 0, 0 and get their real places here, so this has to follow the
    // AddConnector calls. The qualified name shows that a constructor runs this class's layout,
    // not an override further down.
    wxPD_Hub::LayoutConnectors(GetOrientation());
}

void wxPD_Hub::LayoutConnectors(int orientation)
{
    // In orientation 2 the input is on the right and the outputs point up, left and down.
    const bool normal = orientation == 2;
    // The sides are the reverse of the driver and the switch, which have their input at 0 in
    // orientation 2. Outputs 1 and 3 stay in the middle either way.
    GetConnector(0)->SetOffset(normal ? 40 : 0, 0);
    GetConnector(1)->SetOffset(20, -20);
    GetConnector(2)->SetOffset(normal ? 0 : 40, 0);
    GetConnector(3)->SetOffset(20, 20);
}

// --- wxPD_Node ---

std::unique_ptr<wxPartDecal> wxPD_Node::CreateEmpty()
{
    return std::make_unique<wxPD_Node>(Point{}, "", "");
}

wxPD_Node::wxPD_Node(Point position, std::string name, std::string text)
    : wxPartDecal(position, std::move(name), std::move(text))
{
    SetTypeKeyword(kKeyword);
    SetSize({8, 8});
    // All four connectors stay on the anchor, so no layout is needed. SchematicEditor::AddNode
    // counts on 0 being the input and 1 an output.
    AddConnector(0, 0, ConnectorDirection::Input);
    for (int i = 1; i <= 3; ++i)
        AddConnector(0, 0, ConnectorDirection::Output);
}

// A wire that passes through takes two connectors, so a count of 0 or 1 means that the node joins
// nothing.
bool wxPD_Node::IsLoose() const
{
    int wired = 0;
    for (int i = 0; i < GetConnectorCount(); ++i) {
        if (GetConnector(i)->GetPartner())
            ++wired;
    }
    return wired < 2;
}

// --- wxPD_Toggle ---

std::unique_ptr<wxPartDecal> wxPD_Toggle::CreateEmpty()
{
    return std::make_unique<wxPD_Toggle>(Point{}, "", "");
}

wxPD_Toggle::wxPD_Toggle(Point position, std::string name, std::string text)
    : wxPD_Toggle(position, std::move(name), std::move(text), kKeyword)
{
}

// Takes the keyword as a parameter so that wxPD_ToggleBack can reuse the connectors and layout
// under its own type.
wxPD_Toggle::wxPD_Toggle(Point position, std::string name, std::string text, const char* keyword)
    : wxPartDecal(position, std::move(name), std::move(text))
{
    SetTypeKeyword(keyword);
    SetSize({60, 60});
    AddConnector(0, 0, ConnectorDirection::Input);
    AddConnector(0, 0, ConnectorDirection::Input);
    AddConnector(0, 0, ConnectorDirection::Output);
    wxPD_Toggle::LayoutConnectors(GetOrientation());
}

DecalAction wxPD_Toggle::OnMouse(DecalMouse event)
{
    // The editor passes on presses and releases alike; ignoring the release makes one click flip
    // the state once.
    if (event != DecalMouse::LeftDown)
        return DecalAction::None;
    state_ = !state_;
    return DecalAction::Execute;
}

std::string wxPD_Toggle::SaveRecord() const
{
    return wxPartDecal::SaveRecord() + (state_ ? ",1" : ",0");
}

bool wxPD_Toggle::LoadRecord(const RecordLine& record, std::string& problem)
{
    if (!LoadBaseFields(record, 6, problem))
        return false;
    // The state is the sixth field, index 5, which SaveRecord appends. Any number but 0 means on,
    // so a "2" is saved again as "1". If the base fields fail, the state stays untouched.
    state_ = qvx::common::ParseLeadingInt64(record.Field(5)) != 0;
    return true;
}

void wxPD_Toggle::LayoutConnectors(int orientation)
{
    const bool normal = orientation == 2;
    GetConnector(0)->SetOffset(normal ? 0 : 60, -10);
    GetConnector(1)->SetOffset(normal ? 0 : 60, 10);
    GetConnector(2)->SetOffset(normal ? 60 : 0, 0);
}

// --- wxPD_ToggleBack ---

std::unique_ptr<wxPartDecal> wxPD_ToggleBack::CreateEmpty()
{
    return std::make_unique<wxPD_ToggleBack>(Point{}, "", "");
}

wxPD_ToggleBack::wxPD_ToggleBack(Point position, std::string name, std::string text)
    : wxPD_Toggle(position, std::move(name), std::move(text), kKeyword)
{
}

// The event is ignored on purpose: a press and a release on the part flip the state twice, so
// false becomes true and then false again, and each flip is reported as an action.
DecalAction wxPD_ToggleBack::OnMouse(DecalMouse)
{
    SetState(!GetState());
    return DecalAction::Execute;
}

} // namespace qvx::app::sw

/*
 * Builds the data transmitter and receiver parts and keeps a live count of them per channel.
 * Constructors raise the count and destructors lower it, so a part made by CreateEmpty counts even
 * before it joins a circuit. The B parts reuse the A classes through protected constructors that
 * take the keyword and channel. The counts are shared by all circuits of the process.
 */
#include "switch/model/DataDecals.h"

namespace qvx::app::sw {

namespace {

int gDataOutCount[2] = {0, 0};
int gDataInCount[2] = {0, 0};

// Keeps the index inside the two-element arrays: 1 gives 1, while 0, 2 and -1 all give 0.
int ChannelIndex(int channel)
{
    return channel == 1 ? 1 : 0;
}

} // namespace

int DataOutCount(int channel)
{
    return gDataOutCount[ChannelIndex(channel)];
}

int DataInCount(int channel)
{
    return gDataInCount[ChannelIndex(channel)];
}

// A part still alive here would later take its count to -1 in its destructor.
void ResetDataPartCounts()
{
    gDataOutCount[0] = gDataOutCount[1] = 0;
    gDataInCount[0] = gDataInCount[1] = 0;
}

// --- transmitters ---

std::unique_ptr<wxPartDecal> wxPD_Data::CreateEmpty()
{
    return std::make_unique<wxPD_Data>(Point{}, "", "");
}

wxPD_Data::wxPD_Data(Point position, std::string name, std::string text)
    : wxPD_Data(position, std::move(name), std::move(text), kKeyword, 0)
{
}

// Both transmitter types are built here, so the count rises once per part. The stored channel is
// already folded to 0 or 1, which lets the destructor lower the same entry.
wxPD_Data::wxPD_Data(Point position, std::string name, std::string text, const char* keyword, int channel)
    : wxPartDecal(position, std::move(name), std::move(text)), channel_(ChannelIndex(channel))
{
    SetTypeKeyword(keyword);
    SetSize({48, 64});
    AddConnector(30, 30, ConnectorDirection::Output);
    ++gDataOutCount[channel_];
}

wxPD_Data::~wxPD_Data()
{
    --gDataOutCount[channel_];
}

// The first left press sets the state and the next clears it; other mouse events change nothing
// and ask for no action.
DecalAction wxPD_Data::OnMouse(DecalMouse event)
{
    if (event != DecalMouse::LeftDown)
        return DecalAction::None;
    state_ = !state_;
    return DecalAction::Execute;
}

// The orientation is ignored: the connector keeps the offset the constructor gave it.
void wxPD_Data::LayoutConnectors(int)
{
    GetConnector(0)->SetOffset(30, 30);
}

std::unique_ptr<wxPartDecal> wxPD_Datb::CreateEmpty()
{
    return std::make_unique<wxPD_Datb>(Point{}, "", "");
}

// The base constructor and destructor do the counting for channel 1; counting here as well would
// enter the part twice.
wxPD_Datb::wxPD_Datb(Point position, std::string name, std::string text)
    : wxPD_Data(position, std::move(name), std::move(text), kKeyword, 1)
{
}

// --- receivers ---

std::unique_ptr<wxPartDecal> wxPD_DataInA::CreateEmpty()
{
    return std::make_unique<wxPD_DataInA>(Point{}, "", "");
}

wxPD_DataInA::wxPD_DataInA(Point position, std::string name, std::string text)
    : wxPD_DataInA(position, std::move(name), std::move(text), kKeyword, 0)
{
}

// Mirrors the transmitter's constructor with an input connector and the receiver counts.
wxPD_DataInA::wxPD_DataInA(Point position, std::string name, std::string text, const char* keyword, int channel)
    : wxPartDecal(position, std::move(name), std::move(text)), channel_(ChannelIndex(channel))
{
    SetTypeKeyword(keyword);
    SetSize({48, 60});
    AddConnector(30, 30, ConnectorDirection::Input);
    ++gDataInCount[channel_];
}

wxPD_DataInA::~wxPD_DataInA()
{
    --gDataInCount[channel_];
}

void wxPD_DataInA::LayoutConnectors(int)
{
    GetConnector(0)->SetOffset(30, 30);
}

std::unique_ptr<wxPartDecal> wxPD_DataInB::CreateEmpty()
{
    return std::make_unique<wxPD_DataInB>(Point{}, "", "");
}

wxPD_DataInB::wxPD_DataInB(Point position, std::string name, std::string text)
    : wxPD_DataInA(position, std::move(name), std::move(text), kKeyword, 1)
{
}

} // namespace qvx::app::sw

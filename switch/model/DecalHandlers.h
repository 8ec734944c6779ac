#pragma once

#include "switch/model/DataDecals.h"
#include "switch/model/LineDecals.h"
#include "switch/model/PartDecal.h"
#include "switch/model/SignalDecals.h"
#include "switch/model/TextDecals.h"

namespace qvx::app::sw {

class Circuit;

// The factory of one loadable part type, keyed by the type's keyword.
template <class Part>
class DecalHandlerFor : public wxPartDecalHandler {
public:
    DecalHandlerFor() : wxPartDecalHandler(Part::kKeyword) {}
    std::unique_ptr<wxPartDecal> CreateDecal() const override { return Part::CreateEmpty(); }
};

using wxPD_DataHandler = DecalHandlerFor<wxPD_Data>;
using wxPD_DatbHandler = DecalHandlerFor<wxPD_Datb>;
using wxPD_DataInAHandler = DecalHandlerFor<wxPD_DataInA>;
using wxPD_DataInBHandler = DecalHandlerFor<wxPD_DataInB>;
using wxPD_DriverHandler = DecalHandlerFor<wxPD_Driver>;
using wxPD_HubHandler = DecalHandlerFor<wxPD_Hub>;
using wxPD_InputHandler = DecalHandlerFor<wxPD_Input>;
using wxPD_NodeHandler = DecalHandlerFor<wxPD_Node>;
using wxPD_OutputHandler = DecalHandlerFor<wxPD_Output>;
using wxPD_TextHandler = DecalHandlerFor<wxPD_Text>;
using wxPD_ToggleHandler = DecalHandlerFor<wxPD_Toggle>;
using wxPD_ToggleBackHandler = DecalHandlerFor<wxPD_ToggleBack>;
using wxPD_RS232Input_Handler = DecalHandlerFor<wxPD_RS232Input>;
using wxPD_RS232Output_Handler = DecalHandlerFor<wxPD_RS232Output>;

// Registers the fourteen loadable types in the frame's order (the balloon has none:
// it never comes from a file).
void AddStandardHandlers(Circuit& circuit);

} // namespace qvx::app::sw

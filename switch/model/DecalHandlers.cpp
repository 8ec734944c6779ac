/*
 * Gives a circuit one factory per loadable part type, through which Circuit::LoadRecordLine turns
 * a record's keyword into an empty part and then fills it.
 */
#include "switch/model/DecalHandlers.h"

#include "switch/model/Circuit.h"

namespace qvx::app::sw {

// Each handler is keyed by its part's kKeyword; a record whose keyword has no handler is refused
// as an unknown part type. LINE needs none, because it is dealt with before the handler lookup.
void AddStandardHandlers(Circuit& circuit)
{
    circuit.AddHandler(std::make_unique<wxPD_DataHandler>());
    circuit.AddHandler(std::make_unique<wxPD_DatbHandler>());
    circuit.AddHandler(std::make_unique<wxPD_DataInAHandler>());
    circuit.AddHandler(std::make_unique<wxPD_DataInBHandler>());
    circuit.AddHandler(std::make_unique<wxPD_DriverHandler>());
    circuit.AddHandler(std::make_unique<wxPD_HubHandler>());
    circuit.AddHandler(std::make_unique<wxPD_InputHandler>());
    circuit.AddHandler(std::make_unique<wxPD_NodeHandler>());
    circuit.AddHandler(std::make_unique<wxPD_OutputHandler>());
    circuit.AddHandler(std::make_unique<wxPD_TextHandler>());
    circuit.AddHandler(std::make_unique<wxPD_ToggleHandler>());
    circuit.AddHandler(std::make_unique<wxPD_ToggleBackHandler>());
    circuit.AddHandler(std::make_unique<wxPD_RS232Input_Handler>());
    circuit.AddHandler(std::make_unique<wxPD_RS232Output_Handler>());
}

} // namespace qvx::app::sw

// Circuit files travel between users: whatever a file holds, the reader takes what
// it can, what it took is written back and reads back the same, and the netlist
// and its compilation stay whole.
#include "switch/model/Circuit.h"
#include "switch/model/DataDecals.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/LineLabelTable.h"
#include "switch/model/NetlistCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace qvx::app::sw;

namespace {

void CheckWires(const Circuit& circuit)
{
    for (const auto& part : circuit.Parts()) {
        for (int i = 0; i < part->GetConnectorCount(); ++i) {
            const DecalConnector* c = part->GetConnector(i);
            const DecalConnector* partner = c->GetPartner();
            if (partner &&
                (partner->GetPartner() != c || partner->GetDirection() == c->GetDirection() ||
                 &partner->GetOwner() == part.get()))
                std::abort();
        }
    }
}

void CheckCommands(const std::string& commands)
{
    if (commands.size() % 5 != 0)
        std::abort();
    for (std::size_t i = 4; i < commands.size(); i += 5) {
        if (commands[i] != 'S')
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    {
        Circuit circuit;
        AddStandardHandlers(circuit);
        circuit.LoadFromText(input);
        CheckWires(circuit);
        const std::string text = circuit.GetCircuitText();

        Circuit again;
        AddStandardHandlers(again);
        if (!again.LoadFromText(text) || again.GetCircuitText() != text)
            std::abort();

        CheckCommands(BuildSwitchCommands(circuit, static_cast<int>(size & 1)));
        // Deleting everything is one undo step that brings the circuit back.
        const bool hadParts = !circuit.Parts().empty();
        circuit.SelectAllDecals();
        if (circuit.DeleteSelection() != hadParts || !circuit.Parts().empty())
            std::abort();
        if (hadParts && (!circuit.Undo() || circuit.GetCircuitText() != text))
            std::abort();
    }
    // The parts are gone, and with them every use flag and channel count.
    const LineLabelTable& table = LineLabelTable::Instance();
    if (table.FreeNames(false).size() != 8 || table.FreeNames(true).size() != 8)
        std::abort();
    for (int channel = 0; channel < 2; ++channel) {
        if (DataOutCount(channel) != 0 || DataInCount(channel) != 0)
            std::abort();
    }
    return 0;
}

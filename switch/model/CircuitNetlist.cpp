// The netlist walk: from every sink back to its source.
#include "switch/model/Circuit.h"

#include "switch/model/TextDecals.h"
#include "switch/model/Translate.h"

#include <unordered_set>

namespace qvx::app::sw {

void Circuit::RemoveBalloons()
{
    RemoveDecalsWhere([](const wxPartDecal& p) { return dynamic_cast<const wxPD_Balloon*>(&p) != nullptr; });
}

// Walks upstream from each sink and joins the parts' statements with commas, one line per sink; a
// sink whose walk yields no statement still gets an empty line. A signal loop discards the whole
// netlist: a balloon marks the part where the walk closed and the result is empty.
std::string Circuit::GetNetlist()
{
    // A balloon left by an earlier call must not outlast its loop.
    RemoveBalloons();
    std::string netlist;
    const wxPartDecal* loopAt = nullptr;
    for (const auto& sink : parts_) {
        if (!sink->IsSink())
            continue;
        std::string line;
        // The set is new for each sink, so two sinks may share upstream parts without this
        // counting as a loop.
        std::unordered_set<const wxPartDecal*> visited;
        for (const wxPartDecal* d = sink.get(); d;) {
            visited.insert(d);
            const std::string statement = d->GetNetlistText();
            if (!statement.empty())
                line += statement + ",";
            const wxPartDecal* upstream = d->GetUpstreamDecal();
            if (upstream && visited.count(upstream)) {
                loopAt = upstream;
                break;
            }
            d = upstream;
        }
        if (loopAt)
            break;
        if (!line.empty())
            line.pop_back();
        netlist += line + "\n";
    }
    if (loopAt) {
        const Point where = loopAt->GetPosition();
        std::string name = NewDecalName();
        AddDecalWithUndo(std::make_unique<wxPD_Balloon>(where, std::move(name), Tr(kSignalLoopText)));
        RequestRedraw();
        return {};
    }
    return netlist;
}

} // namespace qvx::app::sw

// Every undo step writes the whole circuit and every undo reads it back; a send
// walks and compiles it. Large generated circuits show how reading scales.
#include "switch/model/Circuit.h"
#include "switch/model/DecalHandlers.h"
#include "switch/model/DefaultCircuit.h"
#include "switch/model/NetlistCompiler.h"

#include <benchmark/benchmark.h>

using namespace qvx::app::sw;

namespace {

// A chain of n nodes from an input line to an output line, wired end to end.
std::string NodeChain(int n)
{
    // The two ends take P1 and P2, so node i is named P(i + 3). For n = 2 the wires run P1:0 to
    // P3:0, P3:1 to P4:0 and P4:1 to P2:0. n must be at least 1, because the first wire names P3.
    std::string text = "RS232INPUT,P1,0,0,2,TxD\nRS232OUTPUT,P2,0,40,2,TxD\n";
    for (int i = 0; i < n; ++i)
        text += "NODE,P" + std::to_string(i + 3) + "," + std::to_string(10 * i) + ",100,2\n";
    text += "LINE,P1:0,P3:0\n";
    for (int i = 0; i + 1 < n; ++i)
        text += "LINE,P" + std::to_string(i + 3) + ":1,P" + std::to_string(i + 4) + ":0\n";
    text += "LINE,P" + std::to_string(n + 2) + ":1,P2:0\n";
    return text;
}

void LoadDefault(benchmark::State& state)
{
    // The circuit is built and destroyed inside the loop, so the time covers registering the
    // handlers, reading and tearing down.
    for (auto _ : state) {
        Circuit circuit;
        AddStandardHandlers(circuit);
        circuit.LoadFromText(kDefaultCircuitText);
        benchmark::DoNotOptimize(circuit.Parts().size());
    }
}
BENCHMARK(LoadDefault);

void WriteDefault(benchmark::State& state)
{
    Circuit circuit;
    AddStandardHandlers(circuit);
    circuit.LoadFromText(kDefaultCircuitText);
    for (auto _ : state)
        benchmark::DoNotOptimize(circuit.GetCircuitText());
}
BENCHMARK(WriteDefault);

void UndoRedoDefault(benchmark::State& state)
{
    Circuit circuit;
    AddStandardHandlers(circuit);
    circuit.LoadFromText(kDefaultCircuitText);
    // Gives Undo a step to take back. Each Redo then restores what the Undo before it removed, so
    // every iteration starts from the same state.
    circuit.PushUndo();
    for (auto _ : state) {
        circuit.Undo();
        circuit.Redo();
    }
}
BENCHMARK(UndoRedoDefault);

void CompileDefault(benchmark::State& state)
{
    Circuit circuit;
    AddStandardHandlers(circuit);
    circuit.LoadFromText(kDefaultCircuitText);
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSwitchCommands(circuit, 0));
}
BENCHMARK(CompileDefault);

void LoadNodeChain(benchmark::State& state)
{
    const std::string text = NodeChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        Circuit circuit;
        AddStandardHandlers(circuit);
        circuit.LoadFromText(text);
        benchmark::DoNotOptimize(circuit.Parts().size());
    }
    // Reports throughput as well as time. If reading scales linearly, the bytes per second stay
    // about level from 100 to 10000 nodes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(LoadNodeChain)->Arg(100)->Arg(1000)->Arg(10000);

void CompileNodeChain(benchmark::State& state)
{
    // Loading stays outside the loop, so only the compilation is timed.
    Circuit circuit;
    AddStandardHandlers(circuit);
    circuit.LoadFromText(NodeChain(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildSwitchCommands(circuit, 0));
}
BENCHMARK(CompileNodeChain)->Arg(1000)->Arg(10000);

void DeleteAllNodes(benchmark::State& state)
{
    const std::string text = NodeChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Deleting uses the circuit up, so each iteration needs a new one, and loading it is kept
        // out of the time. The destructor still runs with the clock on, but by then the chain is
        // gone.
        state.PauseTiming();
        Circuit circuit;
        AddStandardHandlers(circuit);
        circuit.LoadFromText(text);
        // Only the input line is selected; the nodes have to go as a consequence of its removal.
        circuit.FindDecalByName("P1")->SetSelected(true);
        state.ResumeTiming();
        circuit.DeleteSelected(); // the chain of nodes falls loose and goes
        benchmark::DoNotOptimize(circuit.Parts().size());
    }
}
BENCHMARK(DeleteAllNodes)->Arg(1000)->Arg(10000);

} // namespace

BENCHMARK_MAIN();

// What a user waits for on a large script: Replace All, a find that runs to
// the end, the keyword scan at every save, and the file channel's split.
#include "editor/core/EditorKeywords.h"
#include "editor/core/FileChannel.h"
#include "editor/core/TextSearch.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace qvx::editor;

namespace {

// A script of about `bytes` bytes of ordinary Lua lines.
std::string Script(std::size_t bytes)
{
    const std::string line = "local value_12 = record.GetValue(index) + Values[i] -- a comment\n";
    std::string text;
    while (text.size() < bytes)
        text += line;
    return text;
}

void BM_ReplaceAll(benchmark::State& state)
{
    const std::string text = Script(static_cast<std::size_t>(state.range(0)));
    const unsigned flags = static_cast<unsigned>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReplaceAll(text, "value", "amount", flags));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReplaceAll)->Args({1 << 20, 0})->Args({1 << 20, kFindMatchCase | kFindWholeWord});

void BM_FindToTheEnd(benchmark::State& state)
{
    const std::string text = Script(1 << 20) + "needle";
    for (auto _ : state)
        benchmark::DoNotOptimize(FindForward(text, "needle", 0, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindToTheEnd);

void BM_KeywordScan(benchmark::State& state)
{
    const std::string text = Script(1 << 20) + "-- __EDITOR_KEYWORDS__=\"alpha beta\"\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(ScanEditorKeywords(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_KeywordScan);

void BM_ChannelSplit(benchmark::State& state)
{
    std::string names;
    while (names.size() < 1023)
        names += std::string("DataView/script.qvxtml") + '\0';
    names.resize(1023);
    FileChannelReader reader;
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.Feed(names.data(), names.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * names.size()));
}
BENCHMARK(BM_ChannelSplit);

} // namespace
BENCHMARK_MAIN();

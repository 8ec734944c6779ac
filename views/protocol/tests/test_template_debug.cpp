// The templates' debug table: a program that sets the opener gives split, out and the
// export the output table over the process-wide sink; without one the libraries'
// reduced debug table stays.

#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/lua/LuaDebugOutput.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

class RecordingSink final : public qvx::app::LuaDebugSink {
public:
    void Print(std::string_view line) override
    {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
    }
    void Clear() override {}
    void SetSummarize(bool) override {}
    void SetTimePrompt(bool) override {}
    std::vector<std::string> Lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// The opener and the sink of one case, both taken back after it.
class DebugScope {
public:
    DebugScope(DebugOpener opener, qvx::app::LuaDebugSink* sink) : previousSink_(qvx::app::LuaSetDebugSink(sink))
    {
        SetTemplateDebugOpener(opener);
        qvx::app::LuaSetDebugSuspended(false);
    }
    ~DebugScope()
    {
        SetTemplateDebugOpener(nullptr);
        qvx::app::LuaSetDebugSink(previousSink_);
    }

private:
    qvx::app::LuaDebugSink* previousSink_;
};

// Each byte a telegram; split and out print when the table can, and out's box tells
// which debug table the state has.
const char* const kTemplate = R"(
local function say(...) if debug.print then debug.print(...) end end
function split(v)
  say("split", v, true)
  return STARTED + COMPLETED
end
function out()
  say("out")
  box.text{caption = "d", text = type(debug.print) .. "/" .. type(debug.sethook)}
end)";

TEST(TemplateDebug, TheProgramsOpenerReachesSplitOutAndTheExport)
{
    struct Case {
        const char* name;
        DebugOpener opener;
        const char* table;
        std::vector<std::string> lines; // split, out, the export's out
    };
    const Case cases[] = {
        {"set by the program", qvx::app::LuaOpenDebug, "function/nil", {"split\t97\ttrue", "out", "out"}},
        {"none set", nullptr, "nil/function", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSink sink;
        DebugScope scope(c.opener, &sink);
        VectorEventSource events(MakeEvents({{'A', 1000000, 'a'}}));

        const SplitOutcome split = SplitAll(events, kTemplate);
        ASSERT_TRUE(split.loaded) << split.loadError;
        ASSERT_EQ(split.list.entries.size(), 1u);
        const RenderOutcome render = RenderTelegram(events, split.list, 1, kTemplate);
        ASSERT_TRUE(render.ok) << render.error;
        EXPECT_EQ(BoxTexts(render.boxes), c.table);

        qvx::testsupport::TempFolder folder;
        ExportJob job;
        job.sequences = split.list;
        job.templateText = kTemplate;
        job.fields = {"d"};
        job.format = ExportFormat::kText;
        job.path = folder.Path() + "/out.txt";
        std::string error;
        ExportReport report;
        report.error = [&](const std::string& e) { error = e; };
        std::atomic<bool> stop{false};
        RunTelegramExport(job, events, report, stop);
        EXPECT_EQ(error, "");
        EXPECT_EQ(qvx::common::ReadWholeFile(job.path, 1 << 16).bytes, "d(" + std::string(c.table) + ") \n");

        EXPECT_EQ(sink.Lines(), c.lines);
    }
}

} // namespace

/*
 * Lets server tests run without hardware or a real window. SimulatedAnalyzer installs a simulator
 * scenario, opens a port on it and creates the model object, whose received commands are read back
 * from a log file. Record pairs an information block with an event array and puts a RecordStore
 * over both. FakeWindow takes the callbacks of record control and the pump, notes them and gives
 * preset answers, while AppendItem and Put build analyzer bytes and feed them into a FIFO.
 */
#pragma once

// Helpers of the server's headless tests: a simulated analyzer with its
// command log, a record (information block in memory, event array over a file
// of a temporary folder) and stand-ins for the main window.

#include "device/Analyzer.h"
#include "device/AnalyzerModels.h"
#include "device/Fifo.h"
#include "device/FtdiPort.h"
#include "device/WordEncoder.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "server/core/PumpCore.h"
#include "server/core/RecordControl.h"
#include "server/core/RecordStore.h"
#include "server/settings/AnalyzerSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace qvx::server::test {

// One simulated analyzer for a test: its port open, the model object on it,
// and the commands it received.
class SimulatedAnalyzer {
public:
    explicit SimulatedAnalyzer(const std::string& description = "QVX-RS232-PLUS",
                               const std::string& serial = "QVX00042")
        : folder_("sim")
    {
        logPath_ = folder_.File("commands.log");
        std::string error;
        // The scenario has to be installed before the port is opened, because the port finds the
        // simulated device by the serial given here.
        bus_ = device::sim::InstallScenario("device \"" + description + "\" " + serial + " loaded\n", &error,
                                            logPath_);
        EXPECT_TRUE(bus_) << error;
        EXPECT_TRUE(port_.Open(serial));
        const device::AnalyzerModel* model = device::FindAnalyzerModel(description);
        analyzer_ = model->create(&port_, device::DeviceDescriptor(description, serial));
    }
    ~SimulatedAnalyzer()
    {
        // Teardown runs against the order of construction: the analyzer was given a pointer to
        // port_, so it goes before the port closes, and the scenario is removed last.
        analyzer_.reset();
        port_.Close();
        bus_.reset();
        device::sim::RemoveScenario();
    }

    device::Analyzer& Get() { return *analyzer_; }
    // The commands received, in order ("5w", ...).
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> out;
        // The log is read afresh on each call, so a later call also sees commands logged since.
        std::istringstream in(testsupport::ReadFile(logPath_));
        std::string line;
        while (std::getline(in, line)) {
            // Text up to the first tab is a prefix and is dropped: "x\t5w" gives "5w". A line
            // without a tab is kept whole.
            const auto tab = line.find('\t');
            out.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
        }
        return out;
    }
    int Count(const std::string& command) const
    {
        int n = 0;
        for (const auto& c : Commands())
            n += c == command ? 1 : 0;
        return n;
    }

private:
    // Declared first and so destroyed last: the folder holding the command log outlives the bus,
    // port and analyzer.
    testsupport::TempFolder folder_;
    std::string logPath_;
    std::shared_ptr<device::sim::SimulatedBus> bus_;
    device::FtdiPort port_;
    std::unique_ptr<device::Analyzer> analyzer_;
};

// A record as the server keeps it.
struct Record {
    explicit Record(std::uint32_t capacity = 1000) : folder("record")
    {
        // info already exists here, because its default member initializer runs before the
        // constructor's body.
        info->Clear();
        events = std::make_unique<qvx::ipc::SharedArray<common::LogEvent>>(
            wxString::FromUTF8(folder.File("record.qvxlog")), qvx::ipc::kSharedWriter);
        // The array is created with its capacity before it is opened, and the store is built only
        // once both of its parts are ready.
        events->Create(capacity);
        events->Open();
        store = std::make_unique<RecordStore>(*info, *events);
    }

    testsupport::TempFolder folder;
    std::unique_ptr<common::LogInfo> info = std::make_unique<common::LogInfo>();
    std::unique_ptr<qvx::ipc::SharedArray<common::LogEvent>> events;
    // Declared last so that it is destroyed first, while the info and events it was built on still
    // exist.
    std::unique_ptr<RecordStore> store;
};

// The main window as record control and the pump see it: every call noted.
class FakeWindow : public RecordUi, public PumpUi {
public:
    std::vector<std::string> calls;
    int answer = kAnswerNo;
    std::string savePath;
    // A negative value never aborts; with 50, NormalizeProgress returns true up to 49 and false
    // from 50 on.
    int abortAtPercent = -1;
    std::vector<int> meterValues;
    std::vector<int> cpuValues;
    std::vector<PumpStatus> refreshes;
    std::vector<std::pair<std::string, int>> saves;
    // Runs inside ShowRecordState after the call is noted, so a test can act in the middle of a
    // state change; it may stay empty.
    std::function<void()> onShowRecordState;

    void ShowRecordState(int state, int link) override
    {
        calls.push_back("state " + std::to_string(state) + " link " + std::to_string(link));
        if (onShowRecordState)
            onShowRecordState();
    }
    void ShowLinkState(int state, int link) override
    {
        // The link comes first here and the state first in ShowRecordState, so the two kinds of
        // call stay distinct in the list.
        calls.push_back("link " + std::to_string(link) + " state " + std::to_string(state));
    }
    void ResetRecordButtons() override { calls.push_back("reset buttons"); }
    void EnableViewLaunch(bool on) override { calls.push_back(on ? "views on" : "views off"); }
    void ReopenViews() override { calls.push_back("reopen views"); }
    int AskSaveUnsavedData() override
    {
        calls.push_back("ask unsaved");
        return answer;
    }
    std::string AskRecordSavePath(const std::string&) override
    {
        calls.push_back("ask path");
        return savePath;
    }
    bool SaveRecord(const std::string& path, int followUp) override
    {
        // Nothing is written to disk: the path and follow-up are kept in saves, while calls gets
        // the follow-up only.
        saves.emplace_back(path, followUp);
        calls.push_back("save " + std::to_string(followUp));
        return true;
    }
    bool NormalizeProgress(int percent) override { return abortAtPercent < 0 || percent < abortAtPercent; }
    void EndNormalizeProgress() override { calls.push_back("normalized"); }

    // Values of the pump go to lists of their own and not into calls, so they don't disturb checks
    // on the order of calls.
    void ShowMeterValue(int value) override { meterValues.push_back(value); }
    void ShowCpuValue(int value) override { cpuValues.push_back(value); }
    void RefreshStatus(const PumpStatus& status) override { refreshes.push_back(status); }

    // The whole text must match, for example "state 1 link 2"; a part of it is not found.
    bool Saw(const std::string& call) const
    {
        for (const auto& c : calls)
            if (c == call)
                return true;
        return false;
    }
};

// Items of the analyzer's word stream.
inline void AppendItem(std::vector<std::uint8_t>& bytes, std::uint8_t code, std::uint8_t data, std::uint32_t tick)
{
    // Each item takes exactly four bytes, appended behind those already there, so repeated calls
    // build a stream in order.
    std::uint8_t item[4];
    device::EncodeItem(code, data, tick, item);
    bytes.insert(bytes.end(), item, item + 4);
}

inline void Put(zrb::Fifo& fifo, const std::vector<std::uint8_t>& bytes)
{
    // A short write is a fatal failure, but ASSERT_EQ leaves only this helper; the calling test
    // goes on.
    ASSERT_EQ(fifo.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())),
              static_cast<int>(bytes.size()));
}

} // namespace qvx::server::test

/*
 * Checks how the server settles on an analyzer at start, with simulated buses in place of
 * hardware. A Bus object installs a scenario text, an AnalyzerFinder is built on top of it, and
 * the function under test gets the finder together with the start options. The bus must be there
 * before the finder and outlive it, so it is declared first in every scope.
 */
#include "server/core/AnalyzerChoice.h"

#include "device/AnalyzerFinder.h"
#include "device/sim/Simulator.h"
#include "libqvxcommon/testing/EventMaker.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

using namespace qvx::server;
using qvx::device::AnalyzerFinder;

namespace {

// The installed scenario is state outside this object: the constructor clears what is there and
// the destructor clears it again. Two of these must therefore not overlap, or the end of one takes
// the scenario from the other.
struct Bus {
    explicit Bus(const std::string& scenario)
    {
        // Without a scenario no simulated analyzer is there.
        qvx::device::sim::RemoveScenario();
        if (scenario.empty())
            return;
        std::string error;
        bus = qvx::device::sim::InstallScenario(scenario, &error);
        EXPECT_TRUE(bus) << error;
    }
    ~Bus() { qvx::device::sim::RemoveScenario(); }
    std::shared_ptr<qvx::device::sim::SimulatedBus> bus;
};

TEST(AnalyzerChoice, WhenTheBootDialogIsAsked)
{
    struct Case {
        const char* what;
        std::string scenario;
        std::string offline;
        std::string serial;
        bool force;
        AnalyzerChoiceOutcome outcome;
        std::string chosen; // the selected device's serial number when chosen
    };
    const std::string one = "device \"QVX-RS232\" QVX00001 loaded\n";
    const std::string empty = "device \"QVX-RS232\" QVX00001 empty\n";
    const std::string two = one + "device \"QVX-RS485\" QVX00002 loaded\n";
    // An offline model wins over an attached analyzer and yields serial number QVX00000. The model
    // name is matched with its case: "qvx-rs485" selects no offline model, so the attached
    // QVX00001 is chosen.
    const Case cases[] = {
        {"one with firmware", one, "", "", false, AnalyzerChoiceOutcome::Chosen, "QVX00001"},
        {"one, reload asked", one, "", "", true, AnalyzerChoiceOutcome::AskUser, ""},
        {"one without firmware", empty, "", "", false, AnalyzerChoiceOutcome::AskUser, ""},
        {"two", two, "", "", false, AnalyzerChoiceOutcome::AskUser, ""},
        {"two, one named", two, "", "QVX00002", false, AnalyzerChoiceOutcome::Chosen, "QVX00002"},
        {"none", "", "", "", false, AnalyzerChoiceOutcome::AskUser, ""},
        {"offline model", one, "QVX-RS485", "", false, AnalyzerChoiceOutcome::Chosen, "QVX00000"},
        {"offline model in lower case", one, "qvx-rs485", "", false, AnalyzerChoiceOutcome::Chosen, "QVX00001"},
        {"another FTDI device by its serial", "device \"FT232R USB UART\" A1B2C3D4\n", "", "A1B2C3D4", false,
         AnalyzerChoiceOutcome::AskUser, ""},
    };
    for (const Case& c : cases) {
        Bus bus(c.scenario);
        AnalyzerFinder finder(nullptr, 0, 0, true);
        EXPECT_EQ(ChooseAnalyzer(finder, c.offline, c.serial, c.force), c.outcome) << c.what;
        if (c.outcome == AnalyzerChoiceOutcome::Chosen) {
            EXPECT_EQ(finder.SelectedDevice().serialNumber, c.chosen) << c.what;
        }
    }
}

TEST(AnalyzerChoice, TheRecordBesideTheStartFileNamesTheOfflineModel)
{
    qvx::testsupport::TempFolder folder;
    folder.Write("session.qvxprj", "Comment x\n");
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    // Number 3 is what the first guess below turns into QVX-RS485-PLUS, ahead of the QVX-RS232
    // passed as third argument.
    header.SetAnalyzer(3);
    std::string text;
    header.Write(text);
    folder.Write("session.qvxlog", qvx::testsupport::HeaderBlock(text));
    folder.Write("broken.qvxprj", "");
    folder.Write("broken.qvxlog", "not a header");
    {
        Bus none("");
        AnalyzerFinder finder(nullptr, 0, 0, true);
        EXPECT_EQ(GuessOfflineModel(finder, folder.File("session.qvxprj"), "QVX-RS232"), "QVX-RS485-PLUS");
        EXPECT_EQ(GuessOfflineModel(finder, folder.File("broken.qvxprj"), ""), "QVX-RS232");
        // No file named alone was written, so the model passed in comes back; the broken header
        // above, with an empty model, ends at QVX-RS232.
        EXPECT_EQ(GuessOfflineModel(finder, folder.File("alone.qvxprj"), "QVX-RS485"), "QVX-RS485");
    }
    Bus one("device \"QVX-RS232\" QVX00001 loaded\n");
    AnalyzerFinder finder(nullptr, 0, 0, true);
    EXPECT_EQ(GuessOfflineModel(finder, folder.File("session.qvxprj"), ""), "") << "an attached analyzer wins";
}

} // namespace

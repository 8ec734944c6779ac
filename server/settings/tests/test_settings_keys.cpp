/*
 * Checks which keys an AnalyzerSettings record writes and what it accepts when it reads them back.
 * The usual path is WriteTo into a PropertyStore, SaveToText, LoadFromText and ReadFrom into a
 * second record, and three small helpers shorten it. Whole records are compared through their key
 * text, single fields through getters. ReadFrom works on a record that already has values, so the
 * starting record matters: a refused value often shows only because the old one is still there.
 * The trace sink and the desktop folder source are set from outside the record, so tests that
 * depend on them install their own.
 */
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/DesktopFolder.h"
#include "server/settings/PropertyStore.h"
#include "server/settings/SettingsDocument.h"
#include "server/settings/SettingsTrace.h"

#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TraceCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using qvx::app::AnalyzerSettings;
using qvx::app::PropertyStore;
using Names = std::vector<std::string>;

using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::TraceCapture;

namespace {

// Has no dot at the end; code that builds a full key adds it.
const std::string Prefix = "ControlSettings";

// What a record says in a document: its keys as INFO text.
std::string KeysOf(const AnalyzerSettings& s)
{
    // A new store for each call, so the text holds only what this record writes and two records
    // can be compared as strings.
    PropertyStore store;
    s.WriteTo(store, Prefix);
    return store.SaveToText();
}

AnalyzerSettings ReadBack(const std::string& text, const AnalyzerSettings& start = AnalyzerSettings())
{
    PropertyStore store;
    // ASSERT_TRUE needs a function that returns nothing, so a text that does not load is reported
    // here and the read still goes on.
    EXPECT_TRUE(store.LoadFromText(text)) << text;
    // Reading goes over a copy of the start record. A caller that gives the start an unusual value
    // can tell whether a field was kept, replaced or reset.
    AnalyzerSettings s = start;
    s.ReadFrom(store, Prefix);
    return s;
}

// A document with one key below the prefix.
std::string OneKey(const std::string& key, const std::string& value)
{
    // The store writes the text, so values that need quotes, such as an empty one, get them the
    // same way as in a saved project.
    PropertyStore store;
    store.PutString(Prefix + "." + key, value);
    return store.SaveToText();
}

} // namespace

TEST(SettingsKeys, FreshRecordGivesThisDocument)
{
    AnalyzerSettings s;
    s.SetSerialNumber("QVX12345");
    // Given explicitly so that the Directory line can be compared with a known text.
    s.SetAutosaveDirectory("/home/user/Desktop");
    PropertyStore store;
    s.WriteTo(store, Prefix);
    // SaveSettings is accepted when read, as HandWrittenValues shows, but a record does not write
    // it.
    EXPECT_EQ(store.GetString("ControlSettings.General.SaveSettings"), "");
    // The text is compared as a whole, so the order of sections and keys, the indentation and the
    // quotes are all part of the format. An empty recent file list writes no section. Enabled 1023
    // has its ten lowest bits set, as many as there are names.
    EXPECT_EQ(store.SaveToText(),
              "ControlSettings\n"
              "{\n"
              "    Analyzer\n    {\n        SerialNumber QVX12345\n        Type QVX-RS232\n    }\n"
              "    Connection\n    {\n"
              "        Transmission 0\n"
              "        UART\n        {\n            Bitrate 115200\n            Databits 8\n            Parity 0\n"
              "            Invert 0\n            Revert 0\n        }\n"
              "        SSI\n        {\n            Bits 24\n            Bitrate 0\n            Delay 0\n"
              "            DoubleTransmission 0\n        }\n"
              "        Manchester\n        {\n            Type 0\n            Bitrate 100000\n"
              "            MsbFirst 1\n        }\n"
              "        LogicMode 0\n        MeterSource 3\n"
              "    }\n"
              "    Signals\n    {\n        Enabled 1023\n        NamingScheme 1\n"
              "        Name01 DCD\n        Name02 RxD\n        Name03 TxD\n        Name04 DTR\n        Name05 DSR\n"
              "        Name06 RTS\n        Name07 CTS\n        Name08 RI\n        Name09 RxData\n"
              "        Name10 TxData\n    }\n"
              "    Bus\n    {\n        Wiring 0\n        AuxiliaryIO1 0\n        AuxiliaryIO2 0\n"
              "        SyncAuxiliaryIO1 0\n        SyncAuxiliaryIO2 0\n        Termination 0\n"
              "        Inverting 0\n    }\n"
              "    Record\n    {\n        LoopMode 0\n        LoopTimeOrEvents 0\n        LoopMaxSeconds 10\n"
              "        LoopMaxEvents 1000\n        MasterMode 0\n        EndDevice 1\n    }\n"
              "    Autosave\n    {\n        Mode 0\n        Directory /home/user/Desktop\n"
              "        FilePrefix \"\"\n    }\n"
              "    General\n    {\n        UnsavedDataWarning 1\n        AllowExternalSync 0\n    }\n"
              "    Tuning\n    {\n        FtdiTransferBufferSize 48\n        FtdiLatencyTimer 4\n"
              "        UsbReadAHeadSize 8\n        GetGuiIdleTime 1\n        GetGuiDisplayRefreshTime 100\n"
              "    }\n"
              "}\n"
              "Comment \"VORNIKA Lintavo project file\"\n");
}

TEST(SettingsKeys, EmptyPrefixWritesAtTheTop)
{
    AnalyzerSettings s;
    PropertyStore store;
    s.WriteTo(store, "");
    EXPECT_EQ(store.GetString("Connection.Transmission"), "0");
    EXPECT_EQ(store.GetString("Tuning.FtdiLatencyTimer"), "4");
    AnalyzerSettings back;
    // The default is 4, so a 16 in the second record can only have come from the store through the
    // empty prefix.
    store.PutString("Tuning.FtdiLatencyTimer", "16");
    back.ReadFrom(store, "");
    EXPECT_EQ(back.FtdiLatencyTimer(), 16);
}

// Almost every field gets a value unlike its default, so a key lost on writing or reading shows as
// a difference. Some values sit on a limit: 600 seconds and 1000000 events are the largest that
// HandWrittenValues lets through, since 601 and 1000001 are refused there.
TEST(SettingsKeys, ChangedRecordSurvivesASavedProject)
{
    TempFolder folder("settingskeys-roundtrip");
    AnalyzerSettings s;
    s.SetModel(3);
    s.SetTransmission(2);
    qvx::common::UartParameters uart;
    uart.bitrate = 9600;
    uart.dataBits = 7;
    uart.parity = 2;
    uart.revert = true;
    // The number names the transmission and has to go with the struct passed: 0 for UART, 1 for
    // SSI, 2 for Manchester.
    s.SetParameters(0, &uart);
    qvx::common::SsiParameters ssi;
    ssi.bitrate = 250000;
    ssi.bits = 13;
    ssi.delay = 1;
    ssi.doubleTransmission = true;
    s.SetParameters(1, &ssi);
    qvx::common::ManchesterParameters m;
    m.type = 3;
    m.msbFirst = false;
    s.SetParameters(2, &m);
    s.SetLogicMode(1);
    s.SetMeterSource(2);
    // Sets bits 4 to 7 and bit 9. All lie within the ten bits of 1023, so reading cuts nothing
    // off.
    s.SetSignalsEnabled(0x2F0);
    // Scheme 0 puts the individual names in force. Under another scheme the names of that scheme
    // would be written instead of the list set next.
    s.SetNamingScheme(0);
    s.SetSignalNames({"A one", "B", "C", "D", "E", "F", "G", "H", "Data A", "Data B"});
    s.SetWiringKey(19);
    s.SetAuxiliaryIOValue(0, 4);
    s.SetAuxiliaryIOValue(1, 11);
    s.SetSyncAuxiliaryIOValue(0, 1);
    s.SetSyncAuxiliaryIOValue(1, 2);
    s.SetTerminationMask(9);
    s.SetInvertingMask(6);
    s.SetLoopMode(true);
    s.SetLoopTimeOrEvents(1);
    s.SetLoopMaxSeconds(600);
    s.SetLoopMaxEvents(1000000);
    s.SetMasterMode(true);
    s.SetEndDevice(false);
    s.SetAutosaveMode(2);
    // Has to be a folder that exists, because reading replaces an unusable one with the default
    // and the comparison would fail.
    s.SetAutosaveDirectory(folder.Path());
    // The blank at the end is deliberate: it must survive the saved file.
    s.SetAutosaveFilePrefix("line 7 ");
    s.SetUnsavedDataWarning(false);
    s.SetAllowExternalSync(true);
    s.SetFtdiTransferBufferSize(64);
    s.SetFtdiLatencyTimer(255);
    s.SetUsbReadAheadSize(1);
    s.SetGuiIdleTime(20);
    s.SetGuiDisplayRefreshTime(20);
    s.SetRecentFiles({folder.File("a b.qvxlog"), "/x/y.qvxprj"});

    qvx::app::SettingsDocument document(nullptr);
    s.WriteTo(document, Prefix);
    ASSERT_TRUE(document.Save(folder.File("p.qvxprj")));
    qvx::app::SettingsDocument loaded(nullptr);
    ASSERT_TRUE(loaded.Load(folder.File("p.qvxprj")));
    AnalyzerSettings back;
    back.SetModel(3); // the model comes from the analyzer, never from the document
    // Reading corrects the transmission for the model already set, so with model 0 the stored 2
    // would come back as 0.
    back.ReadFrom(loaded, Prefix);

    EXPECT_EQ(KeysOf(back), KeysOf(s));
    EXPECT_EQ(back.GetUart(), uart);
    EXPECT_EQ(back.GetSsi(), ssi);
    EXPECT_EQ(back.GetManchester(), m);
    EXPECT_EQ(back.RecentFiles(), s.RecentFiles());
}

TEST(SettingsKeys, NamesInForceComeBackAsTheIndividualList)
{
    AnalyzerSettings dte; // RS-232, scheme DTE
    // The written names are those of the scheme, DCD, RxD and so on, and reading puts them into
    // the individual list. Switching to scheme 0 below therefore shows the same names.
    AnalyzerSettings back = ReadBack(KeysOf(dte));
    EXPECT_EQ(KeysOf(back), KeysOf(dte));
    EXPECT_EQ(back.GetSignalNames(), dte.GetSignalNames());
    back.SetNamingScheme(0);
    EXPECT_EQ(back.GetSignalNames(), dte.GetSignalNames());

    // Eight individual names write eight keys, also over a document that held ten.
    PropertyStore store;
    dte.WriteTo(store, Prefix);
    AnalyzerSettings eight;
    eight.SetNamingScheme(0);
    eight.SetSignalNames({"1", "2", "3", "4", "5", "6", "7", "8"});
    eight.WriteTo(store, Prefix);
    EXPECT_EQ(store.GetString(Prefix + ".Signals.Name08"), "8");
    // GetString gives an empty string for a missing key too, so the tree itself is asked whether
    // the key exists.
    EXPECT_FALSE(store.Tree().get_child_optional("ControlSettings.Signals.Name09"));
    EXPECT_FALSE(store.Tree().get_child_optional("ControlSettings.Signals.Name10"));
}

// Each row stores one key and reads it over a fresh record, so a refused value shows as the
// default, such as 4 for the latency timer. Other values are not refused but brought into range,
// and a flag takes any non-zero number as true. A new row needs an expected value that differs
// from the default if it is to prove that the value was taken.
TEST(SettingsKeys, HandWrittenValues)
{
    using Getter = std::function<int(const AnalyzerSettings&)>;
    struct Case {
        const char* key;
        const char* value;
        Getter get;
        int expected;
    };
    // std::function takes a pointer to a member function as well as a lambda. Lambdas are used
    // where a getter needs an argument, a struct field is wanted or a bool has to become an int.
    const Getter latency = &AnalyzerSettings::FtdiLatencyTimer;
    const Getter bitrate = [](const AnalyzerSettings& s) { return s.GetUart().bitrate; };
    // Worked rows: 4294967312 is 2^32 + 16, so cutting it to 32 bits would give a valid 16, and
    // the expected 4 shows that it is refused. Wiring 83 is 64 + 19 and comes back as 19.
    // Termination 31 keeps its low four bits, 15, and Inverting 17 keeps 1. The bit rate limit
    // belongs to the field, not the model: 20000000 is taken although the record is model 0.
    const Case cases[] = {
        // Malformed numbers leave the field as it was.
        {"Tuning.FtdiLatencyTimer", "16", latency, 16},
        {"Tuning.FtdiLatencyTimer", " 16", latency, 16},
        {"Tuning.FtdiLatencyTimer", "1", latency, 4},
        {"Tuning.FtdiLatencyTimer", "abc", latency, 4},
        {"Tuning.FtdiLatencyTimer", "16x", latency, 4},
        {"Tuning.FtdiLatencyTimer", "", latency, 4},
        {"Tuning.FtdiLatencyTimer", "-5", latency, 4},
        {"Tuning.FtdiLatencyTimer", "4294967312", latency, 4},
        // Line values outside their fields' ranges leave the field as it was.
        {"Connection.UART.Bitrate", "-1", bitrate, 115200},
        {"Connection.UART.Bitrate", "0", bitrate, 115200},
        {"Connection.UART.Bitrate", "20000001", bitrate, 115200},
        {"Connection.UART.Bitrate", "20000000", bitrate, 20000000},
        {"Connection.UART.Bitrate", "2147483648", bitrate, 115200},
        {"Connection.UART.Databits", "99", [](const AnalyzerSettings& s) { return s.GetUart().dataBits; }, 8},
        {"Connection.UART.Parity", "7", [](const AnalyzerSettings& s) { return s.GetUart().parity; }, 0},
        {"Connection.UART.Parity", "4", [](const AnalyzerSettings& s) { return s.GetUart().parity; }, 4},
        {"Connection.SSI.Bits", "64", [](const AnalyzerSettings& s) { return s.GetSsi().bits; }, 24},
        {"Connection.SSI.Bitrate", "9600", [](const AnalyzerSettings& s) { return s.GetSsi().bitrate; }, 9600},
        {"Connection.SSI.Bitrate", "-5", [](const AnalyzerSettings& s) { return s.GetSsi().bitrate; }, 0},
        {"Connection.SSI.Delay", "2", [](const AnalyzerSettings& s) { return s.GetSsi().delay; }, 0},
        {"Connection.Manchester.Type", "4", [](const AnalyzerSettings& s) { return s.GetManchester().type; }, 0},
        {"Connection.Manchester.Bitrate", "4000001",
         [](const AnalyzerSettings& s) { return s.GetManchester().bitrate; }, 100000},
        {"Connection.UART.Bitrate", "9600.0", bitrate, 115200},
        {"Connection.UART.Databits", "5", [](const AnalyzerSettings& s) { return s.GetUart().dataBits; }, 5},
        {"Connection.UART.Invert", "2", [](const AnalyzerSettings& s) { return int(s.GetUart().invert); }, 1},
        {"Connection.SSI.DoubleTransmission", "-1",
         [](const AnalyzerSettings& s) { return int(s.GetSsi().doubleTransmission); }, 1},
        {"Connection.Manchester.MsbFirst", "0",
         [](const AnalyzerSettings& s) { return int(s.GetManchester().msbFirst); }, 0},
        {"Connection.LogicMode", "2", &AnalyzerSettings::LogicMode, 0},
        {"Connection.MeterSource", "4", &AnalyzerSettings::MeterSource, 3},
        {"Connection.MeterSource", "1", &AnalyzerSettings::MeterSource, 1},
        {"Signals.Enabled", "4095", &AnalyzerSettings::SignalsEnabled, 1023},
        {"Signals.Enabled", "-1", &AnalyzerSettings::SignalsEnabled, 1023},
        {"Signals.Enabled", "256", &AnalyzerSettings::SignalsEnabled, 256},
        {"Signals.NamingScheme", "-4", &AnalyzerSettings::NamingScheme, 0},
        {"Bus.Wiring", "19", &AnalyzerSettings::GetWiringKey, 19},
        {"Bus.Wiring", "83", &AnalyzerSettings::GetWiringKey, 19},
        {"Bus.AuxiliaryIO1", "12", [](const AnalyzerSettings& s) { return s.AuxiliaryIOValue(0); }, 0},
        {"Bus.AuxiliaryIO2", "11", [](const AnalyzerSettings& s) { return s.AuxiliaryIOValue(1); }, 11},
        {"Bus.SyncAuxiliaryIO1", "3", [](const AnalyzerSettings& s) { return s.SyncAuxiliaryIOValue(0); }, 0},
        {"Bus.Termination", "31", &AnalyzerSettings::Termination, 15},
        {"Bus.Inverting", "17", &AnalyzerSettings::Inverting, 1},
        {"Record.MasterMode", "7", [](const AnalyzerSettings& s) { return int(s.MasterMode()); }, 1},
        {"Record.EndDevice", "0", [](const AnalyzerSettings& s) { return int(s.EndDevice()); }, 0},
        {"Record.LoopTimeOrEvents", "3", &AnalyzerSettings::LoopTimeOrEvents, 1},
        {"Record.LoopMaxSeconds", "601", &AnalyzerSettings::LoopMaxSeconds, 10},
        {"Record.LoopMaxEvents", "1000001", &AnalyzerSettings::LoopMaxEvents, 1000},
        {"Autosave.Mode", "3", &AnalyzerSettings::AutosaveMode, 0},
        {"General.SaveSettings", "0", [](const AnalyzerSettings& s) { return int(s.SaveSettings()); }, 0},
        {"General.SaveSettings", "x", [](const AnalyzerSettings& s) { return int(s.SaveSettings()); }, 1},
        {"Tuning.GetGuiDisplayRefreshTime", "19", &AnalyzerSettings::GuiDisplayRefreshTime, 100},
        {"Tuning.GetGuiIdleTime", "20", &AnalyzerSettings::GuiIdleTime, 20},
        {"Tuning.UsbReadAHeadSize", "65", &AnalyzerSettings::UsbReadAheadSize, 8},
        {"Tuning.FtdiTransferBufferSize", "0", &AnalyzerSettings::FtdiTransferBufferSize, 48},
        {"Analyzer.Type", "QVX-RS485-PLUS", &AnalyzerSettings::Model, 0}, // never read
    };
    for (const auto& c : cases) {
        const AnalyzerSettings s = ReadBack(OneKey(c.key, c.value));
        EXPECT_EQ(c.get(s), c.expected) << c.key << " = \"" << c.value << "\"";
    }
}

TEST(SettingsKeys, TransmissionIsCorrectedForTheModel)
{
    // Pairs of model and expected transmission for a stored 2: only model 3 keeps it, the others
    // end at 0.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}};
    for (const auto& [model, expected] : cases) {
        AnalyzerSettings start;
        // The model must be set before the read, because the correction uses it.
        start.SetModel(model);
        EXPECT_EQ(ReadBack(OneKey("Connection.Transmission", "2"), start).Transmission(), expected) << model;
    }
}

TEST(SettingsKeys, MissingNameKeysEmptyTheIndividualNames)
{
    // The name keys are read as one list. With only Name02 present, the other nine entries become
    // empty instead of keeping what the record had.
    const AnalyzerSettings s = ReadBack(OneKey("Signals.Name02", "Clock"));
    EXPECT_EQ(s.CustomSignalNames(), (Names{"", "Clock", "", "", "", "", "", "", "", ""}));
}

TEST(SettingsKeys, RecentFilesAreReplacedNotAppended)
{
    PropertyStore store;
    store.PutString(Prefix + ".RecentFiles.File01", "/one.qvxlog");
    // An empty entry is skipped and the list closes up, so File03 becomes the second name. File17
    // lies past the keys that are read.
    store.PutString(Prefix + ".RecentFiles.File02", "");
    store.PutString(Prefix + ".RecentFiles.File03", "/three.qvxprj");
    store.PutString(Prefix + ".RecentFiles.File17", "/beyond.qvxlog");

    AnalyzerSettings s;
    s.SetRecentFiles({"/old.qvxlog"});
    s.ReadFrom(store, Prefix);
    // The second read would double the list if entries were appended.
    s.ReadFrom(store, Prefix);
    EXPECT_EQ(s.RecentFiles(), (Names{"/one.qvxlog", "/three.qvxprj"}));

    // A shorter list leaves no keys that would bring removed entries back.
    s.SetRecentFiles({"/new.qvxlog"});
    // The store still holds File01 to File03 from above. A write that only set File01 would let
    // /three.qvxprj return on the next read.
    s.WriteTo(store, Prefix);
    AnalyzerSettings back;
    back.ReadFrom(store, Prefix);
    EXPECT_EQ(back.RecentFiles(), (Names{"/new.qvxlog"}));
}

TEST(SettingsKeys, UnusableAutosaveFolderKeepsTheDefault)
{
    TempFolder folder("settingskeys-autosave");
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    const std::string fallback = folder.File("Desktop");
    // Makes the default folder independent of the machine. The lambda refers to the local
    // fallback, so the previous source must be put back before this test ends.
    const auto previous = qvx::app::SetDesktopFolderSource([&] { return fallback; });
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::string expected;
    };
    const Case cases[] = {
        {"missing", std::nullopt, fallback},
        {"empty", "", fallback},
        {"relative", "records", fallback},
        {"not here", "/no/such/folder/of/a/colleague", fallback},
        {"a file", folder.Write("file", "x"), fallback},
        {"usable", folder.Path(), folder.Path()},
    };
    for (const auto& c : cases) {
        AnalyzerSettings start;
        // Unlike both the fallback and the usable folder, so a record that simply kept its old
        // value would fail every case.
        start.SetAutosaveDirectory("/tmp/previous");
        // The missing case stores an unrelated key, which gives a document that has the prefix
        // section but no Directory.
        const std::string text = c.stored ? OneKey("Autosave.Directory", *c.stored) : OneKey("Other", "1");
        EXPECT_EQ(ReadBack(text, start).AutosaveDirectory(), c.expected) << c.what;
    }
    EXPECT_NE(trace.Text().find("/no/such/folder/of/a/colleague"), std::string::npos);
    qvx::app::SetDesktopFolderSource(previous);
}

TEST(SettingsKeys, FilePrefixMustNotNameAFolder)
{
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    AnalyzerSettings start;
    start.SetAutosaveFilePrefix("mine-");
    // The slash makes the prefix unusable, so the one already in the record stays.
    EXPECT_EQ(ReadBack(OneKey("Autosave.FilePrefix", "../../etc/x"), start).AutosaveFilePrefix(), "mine-");
    EXPECT_EQ(ReadBack(OneKey("Autosave.FilePrefix", "line 1 "), start).AutosaveFilePrefix(), "line 1 ");
    // A missing key is not treated like a refused value: the prefix becomes empty instead of
    // staying "mine-".
    EXPECT_EQ(ReadBack(OneKey("Other", "1"), start).AutosaveFilePrefix(), "");
}

// One rule on both sides: a prefix the record takes (as the Autosave page
// stores it) comes back from a saved project, one it refuses is not taken.
TEST(SettingsKeys, TheRecordTakesTheFilePrefixesAProjectGivesBack)
{
    TraceCapture trace(qvx::app::SetSettingsTraceSink);
    struct Case {
        const char* prefix;
        bool taken;
    };
    // The slash decides. Two dots without one, as in "..x", are just part of a file name.
    const Case cases[] = {{"line7_", true}, {"", true}, {"..x", true}, {"a b ", true},
                          {"a/b", false},   {"/", false}, {"../up", false}};
    for (const Case& c : cases) {
        AnalyzerSettings s;
        // Gives a refused call something to leave untouched: the setter must return false and
        // "kept-" must remain.
        s.SetAutosaveFilePrefix("kept-");
        EXPECT_EQ(s.SetAutosaveFilePrefix(c.prefix), c.taken) << c.prefix;
        EXPECT_EQ(s.AutosaveFilePrefix(), c.taken ? c.prefix : "kept-") << c.prefix;
        AnalyzerSettings start;
        // A third value, so the result can be traced to the project. Even an empty stored prefix
        // has to overwrite it.
        start.SetAutosaveFilePrefix("start-");
        EXPECT_EQ(ReadBack(KeysOf(s), start).AutosaveFilePrefix(), s.AutosaveFilePrefix())
            << c.prefix << ": the project gives back what was stored";
    }
}

/*
 * Checks the settings record on its own: its defaults, which values its setters take, correct or
 * refuse, and what it derives from stored values, such as the summary line, the wiring key and the
 * signal names. Each test builds fresh records, so no record is shared between tests. The
 * transmission codes 0, 1 and 2 stand for UART, SSI and Manchester, and choose the parameter
 * record, the wiring entry and the auxiliary channel codes that apply. The one state outside the
 * records is the desktop folder source, which the autosave test replaces and puts back.
 */
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/DesktopFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using qvx::app::AnalyzerSettings;
using Names = std::vector<std::string>;

// The factory reset test near the end repeats several of these values, so a changed default has to
// be changed in both places.
TEST(AnalyzerSettings, FreshRecordHasTheDefaults)
{
    AnalyzerSettings s;
    EXPECT_EQ(s.GetConnectionSummary(), "Asynchron: 115200 8N1");
    // This list is chosen by naming scheme 1 and wiring 0, as in the first row of
    // SignalNamesByModelSchemeAndWiring. The custom names below are a separate list, used under
    // scheme 0.
    EXPECT_EQ(s.GetSignalNames(), (Names{"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI", "RxData", "TxData"}));
    EXPECT_EQ(s.CustomSignalNames(),
              (Names{"Sig1", "Sig2", "Sig3", "Sig4", "Sig5", "Sig6", "Sig7", "Sig8", "Data A", "Data B"}));
    EXPECT_EQ(s.GetWiringKey(), 0);
    // 1023 is 0x3FF, ten bits set, as many as there are signal names.
    EXPECT_EQ(s.SignalsEnabled(), 1023);
    EXPECT_EQ(s.MeterSource(), 3);
    EXPECT_EQ(s.NamingScheme(), 1);
    EXPECT_TRUE(s.EndDevice());
    EXPECT_EQ(s.FtdiTransferBufferSize(), 48);
    EXPECT_EQ(s.FtdiLatencyTimer(), 4);
    EXPECT_EQ(s.UsbReadAheadSize(), 8);
    EXPECT_EQ(s.GuiIdleTime(), 1);
    EXPECT_EQ(s.GuiDisplayRefreshTime(), 100);
    EXPECT_EQ(s.LoopMaxSeconds(), 10);
    EXPECT_EQ(s.LoopMaxEvents(), 1000);
    EXPECT_TRUE(s.SaveSettings());
    EXPECT_TRUE(s.UnsavedDataWarning());
    EXPECT_FALSE(s.AllowExternalSync());
    EXPECT_EQ(s.AutosaveDirectory(), AnalyzerSettings::DefaultAutosaveDirectory());
}

// The default folder is asked for when a record is built and again on Reset, so it follows the
// source installed at that moment.
TEST(AnalyzerSettings, AutosaveFolderDefaultsToTheDesktop)
{
    // The source is shared by the whole process. The call returns the one it replaces, which has
    // to be put back so that later tests do not see this folder.
    const auto previous = qvx::app::SetDesktopFolderSource([] { return std::string("/home/u/Desktop"); });
    AnalyzerSettings s;
    EXPECT_EQ(s.AutosaveDirectory(), "/home/u/Desktop");
    s.SetAutosaveDirectory("/srv/records");
    // Reset must drop the folder set above and ask the source again.
    s.Reset();
    EXPECT_EQ(s.AutosaveDirectory(), "/home/u/Desktop");
    qvx::app::SetDesktopFolderSource(previous);
    // Without a source: the home folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != 0) {
        // Checked after the old source is back, and skipped when HOME is unset or empty, because
        // then there is no folder to compare with.
        EXPECT_EQ(AnalyzerSettings::DefaultAutosaveDirectory(), home);
    }
}

// A refused value must return false and leave the stored one alone. A setter that clamped to the
// nearest limit would fail here, since clamping reports success or changes the value.
TEST(AnalyzerSettings, RangeSettersRefuseOutsideTheirRange)
{
    using Setter = std::function<bool(AnalyzerSettings&, int)>;
    using Getter = std::function<int(const AnalyzerSettings&)>;
    struct Case {
        const char* name;
        // std::function takes member function pointers, called with the record as first argument,
        // as well as the lambdas below, which read one field out of a parameter record.
        Setter set;
        Getter get;
        // Accepted values, set in this order. The last one is what the refused values must leave
        // in place.
        std::vector<int> stored;
        // Values outside the range, mostly the direct neighbours of its ends, so that a limit
        // moved by one is noticed.
        std::vector<int> refused;
    };
    const Case cases[] = {
        {"LogicMode", &AnalyzerSettings::SetLogicMode, &AnalyzerSettings::LogicMode, {0, 1}, {2, -1}},
        {"MeterSource", &AnalyzerSettings::SetMeterSource, &AnalyzerSettings::MeterSource, {0, 3}, {4, -1}},
        {"LoopMaxSeconds",
         &AnalyzerSettings::SetLoopMaxSeconds,
         &AnalyzerSettings::LoopMaxSeconds,
         {0, 600},
         {601, -1}},
        {"LoopMaxEvents",
         &AnalyzerSettings::SetLoopMaxEvents,
         &AnalyzerSettings::LoopMaxEvents,
         {1000000},
         {1000001, -1}},
        {"AutosaveMode", &AnalyzerSettings::SetAutosaveMode, &AnalyzerSettings::AutosaveMode, {0, 2}, {3, -1}},
        {"FtdiTransferBufferSize",
         &AnalyzerSettings::SetFtdiTransferBufferSize,
         &AnalyzerSettings::FtdiTransferBufferSize,
         {1, 64},
         {0, 65, -1}},
        {"FtdiLatencyTimer",
         &AnalyzerSettings::SetFtdiLatencyTimer,
         &AnalyzerSettings::FtdiLatencyTimer,
         {2, 255},
         {1, 256, -2}},
        {"UsbReadAheadSize",
         &AnalyzerSettings::SetUsbReadAheadSize,
         &AnalyzerSettings::UsbReadAheadSize,
         {1, 64},
         {0, 65}},
        {"GuiIdleTime", &AnalyzerSettings::SetGuiIdleTime, &AnalyzerSettings::GuiIdleTime, {1, 20}, {0, 21}},
        {"GuiDisplayRefreshTime",
         &AnalyzerSettings::SetGuiDisplayRefreshTime,
         &AnalyzerSettings::GuiDisplayRefreshTime,
         {20, 200},
         {19, 201}},
        // The line fields, in the ranges of the settings dialog (model 0).
        {"UartBitRate",
         &AnalyzerSettings::SetUartBitRate,
         [](const AnalyzerSettings& a) { return a.GetUart().bitrate; },
         {1, 1000000},
         {0, 1000001, -1}},
        {"UartDataBits",
         &AnalyzerSettings::SetUartDataBits,
         [](const AnalyzerSettings& a) { return a.GetUart().dataBits; },
         {5, 9},
         {4, 10, 99, -1}},
        {"UartParity",
         &AnalyzerSettings::SetUartParity,
         [](const AnalyzerSettings& a) { return a.GetUart().parity; },
         {0, 4},
         {5, -1}},
        {"SsiBitRate",
         &AnalyzerSettings::SetSsiBitRate,
         [](const AnalyzerSettings& a) { return a.GetSsi().bitrate; },
         {0, 1000000},
         {1000001, -1}},
        {"SsiBits",
         &AnalyzerSettings::SetSsiBits,
         [](const AnalyzerSettings& a) { return a.GetSsi().bits; },
         {5, 63},
         {4, 64, -1}},
        {"SsiDelay",
         &AnalyzerSettings::SetSsiDelay,
         [](const AnalyzerSettings& a) { return a.GetSsi().delay; },
         {0, 1},
         {2, -1}},
        {"ManchesterBitRate",
         &AnalyzerSettings::SetManchesterBitRate,
         [](const AnalyzerSettings& a) { return a.GetManchester().bitrate; },
         {1, 4000000},
         {0, 4000001, -1}},
        {"ManchesterType",
         &AnalyzerSettings::SetManchesterType,
         [](const AnalyzerSettings& a) { return a.GetManchester().type; },
         {0, 3},
         {4, -1}},
    };
    for (const auto& c : cases) {
        // A new record for each row keeps one setter's value from influencing the next row.
        AnalyzerSettings s;
        for (int v : c.stored) {
            EXPECT_TRUE(c.set(s, v)) << c.name << " " << v;
            EXPECT_EQ(c.get(s), v) << c.name;
        }
        // For MeterSource this is 3, the last accepted value, and it must still be 3 after 4 and
        // -1 were tried.
        const int kept = c.get(s);
        for (int v : c.refused) {
            EXPECT_FALSE(c.set(s, v)) << c.name << " " << v;
            EXPECT_EQ(c.get(s), kept) << c.name << " " << v;
        }
    }
}

// These setters differ from the range setters: they return true even when the value they store is
// not the one given, so a caller has to read it back to know what was kept.
TEST(AnalyzerSettings, MaskedAndCorrectedSetters)
{
    AnalyzerSettings s;
    EXPECT_TRUE(s.SetSignalsEnabled(0xFFFF));
    EXPECT_EQ(s.SignalsEnabled(), 0x3FF);
    // 0x35 is 110101 in binary. Bits 4 and 5 are dropped, which leaves 0101, that is 5.
    EXPECT_TRUE(s.SetTerminationMask(0x35));
    EXPECT_EQ(s.Termination(), 5);
    // -1 has all bits set, so what remains is the full mask of four channels, 15.
    EXPECT_TRUE(s.SetInvertingMask(-1));
    EXPECT_EQ(s.Inverting(), 15);
    EXPECT_TRUE(s.SetLoopTimeOrEvents(6));
    EXPECT_EQ(s.LoopTimeOrEvents(), 0);
    // A negative scheme becomes 0, the individual names, instead of being refused.
    EXPECT_TRUE(s.SetNamingScheme(-3));
    EXPECT_EQ(s.NamingScheme(), 0);

    // The mask is 0101 here, so bit 2 is already set and must stay set: the call sets a bit and
    // does not toggle it.
    s.SetTermination(2, true);
    s.SetTermination(5, true); // channel & 3 = 1
    // Setting bit 1 in 0101 gives 0111, that is 7. Clearing bit 0 next gives 0110, that is 6.
    EXPECT_EQ(s.Termination(), 7);
    s.SetTermination(0, false);
    EXPECT_EQ(s.Termination(), 6);
    // The result is compared with zero because the test promises no more than zero or nonzero for
    // a channel.
    EXPECT_NE(s.GetTermination(1), 0);
    EXPECT_EQ(s.GetTermination(0), 0);
    s.SetInverting(3, false);
    EXPECT_EQ(s.Inverting(), 7);
    EXPECT_EQ(s.GetInverting(3), 0);
}

// The key packs the wiring codes of the three transmissions, two bits each, with transmission 0 in
// the lowest bits.
TEST(AnalyzerSettings, WiringKeyHasTheOppositeOrder)
{
    AnalyzerSettings s;
    EXPECT_TRUE(s.SetWiring(0, 3));
    EXPECT_TRUE(s.SetWiring(1, 0));
    EXPECT_TRUE(s.SetWiring(2, 5)); // code & 3
    // 3 and -1 are no transmissions, so nothing may be stored. Reading an unknown transmission, as
    // with 7 below, gives 0 and no error.
    EXPECT_FALSE(s.SetWiring(3, 1));
    EXPECT_FALSE(s.SetWiring(-1, 1));
    EXPECT_EQ(s.GetWiring(2), 1);
    EXPECT_EQ(s.GetWiring(7), 0);
    // Codes 3, 0 and 1 for transmissions 0, 1 and 2 give 3 + 0 * 4 + 1 * 16 = 19.
    EXPECT_EQ(s.GetWiringKey(), 19);

    AnalyzerSettings back;
    // 83 is 64 + 19, so it must unpack to the same three codes as 19.
    for (int key : {19, 83}) { // bits above 5 dropped
        EXPECT_TRUE(back.SetWiringKey(key));
        EXPECT_EQ(back.GetWiring(0), 3);
        EXPECT_EQ(back.GetWiring(1), 0);
        EXPECT_EQ(back.GetWiring(2), 1);
        EXPECT_EQ(back.GetWiringKey(), 19);
    }
}

// The record keeps two functions per channel, one for UART and one for the synchronous
// transmissions. GetAuxiliaryIO and SetAuxiliaryIO pick between them by the current transmission,
// and under SSI their code is the stored synchronous value plus 10.
TEST(AnalyzerSettings, AuxiliaryChannelsPerTransmission)
{
    AnalyzerSettings s;
    EXPECT_TRUE(s.SetAuxiliaryIOValue(0, 12)); // ignored, still true
    EXPECT_EQ(s.AuxiliaryIOValue(0), 0);
    EXPECT_TRUE(s.SetAuxiliaryIOValue(3, 11)); // channel & 1 = IO2
    EXPECT_EQ(s.AuxiliaryIOValue(1), 11);
    EXPECT_TRUE(s.SetSyncAuxiliaryIOValue(1, 2));
    // 3 is above the synchronous range. As with 12 above, the call returns true and the old value
    // 0 stays.
    EXPECT_TRUE(s.SetSyncAuxiliaryIOValue(0, 3));
    EXPECT_EQ(s.SyncAuxiliaryIOValue(0), 0);

    EXPECT_EQ(s.GetAuxiliaryIO(1), 11);
    s.SetTransmission(AnalyzerSettings::TransmissionSsi);
    // The stored synchronous value 2 of IO2 is seen as 10 + 2 = 12, while the UART value 11 is
    // untouched.
    EXPECT_EQ(s.GetAuxiliaryIO(1), 12);
    s.SetAuxiliaryIO(0, 5); // below 10 under SSI: nothing changes
    EXPECT_EQ(s.SyncAuxiliaryIOValue(0), 0);
    s.SetAuxiliaryIO(0, 11);
    // Code 11 is stored as 11 - 10 = 1.
    EXPECT_EQ(s.SyncAuxiliaryIOValue(0), 1);
    s.SetTransmission(AnalyzerSettings::TransmissionUart);
    s.SetAuxiliaryIO(0, 7);
    // Back under UART the same call writes the other function, and without an offset.
    EXPECT_EQ(s.AuxiliaryIOValue(0), 7);
}

// Models 0 and 1 end with transmission 0, model 2 also keeps 1, and model 3 keeps 1 and 2. What
// does not fit becomes 0, not the nearest permitted code.
TEST(AnalyzerSettings, ValidateFitsTheTransmissionToTheModel)
{
    struct Case {
        int model, transmission, expected;
    };
    const Case cases[] = {
        {0, 1, 0}, {0, 2, 0}, {1, 1, 0}, {1, 2, 0},  {2, 1, 1}, {2, 2, 0},
        {3, 1, 1}, {3, 2, 2}, {3, 7, 0}, {3, -1, 0}, {2, 7, 0}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        AnalyzerSettings s;
        s.SetModel(c.model);
        s.SetTransmission(c.transmission);
        s.Validate();
        EXPECT_EQ(s.Transmission(), c.expected) << "model " << c.model << " transmission " << c.transmission;
    }
}

// The code names the kind of record and must agree with the type of the pointer. On a mismatch or
// a null pointer the call returns false and the stored record stays.
TEST(AnalyzerSettings, ParameterRecordsAreCopiedWhole)
{
    AnalyzerSettings s;
    qvx::common::UartParameters uart;
    uart.bitrate = 9600;
    uart.dataBits = 7;
    uart.parity = 3;
    uart.invert = true;
    EXPECT_TRUE(s.SetParameters(0, &uart));
    EXPECT_EQ(s.GetUart(), uart);
    // Storing a record does not select its transmission. That is why SetTransmission is called
    // further down before the summary shows Manchester or SSI.
    EXPECT_EQ(s.Transmission(), 0);
    // Parity 3 is shown as M, and the summary leaves the invert flag out.
    EXPECT_EQ(s.GetConnectionSummary(), "Asynchron: 9600 7M1");

    // The typed pointer says which kind of record is meant. A bare nullptr would not.
    const qvx::common::UartParameters* none = nullptr;
    EXPECT_FALSE(s.SetParameters(0, none));
    EXPECT_FALSE(s.SetParameters(1, &uart)); // code of another kind
    EXPECT_EQ(s.GetUart(), uart);

    qvx::common::ManchesterParameters m;
    m.type = 2;
    m.bitrate = 500000;
    m.msbFirst = false;
    EXPECT_TRUE(s.SetParameters(2, &m));
    qvx::common::ManchesterParameters out;
    EXPECT_TRUE(s.TransmissionParameters(2, &out));
    EXPECT_EQ(out, m);
    // The Manchester record cannot be filled from the UART code, so this is refused too.
    EXPECT_FALSE(s.TransmissionParameters(0, &out));
    s.SetTransmission(2);
    EXPECT_EQ(s.GetConnectionSummary(), "Manchester T0: 500000 bps");

    s.SetTransmission(1);
    // No SSI record was stored in this test, so these are the SSI defaults.
    EXPECT_EQ(s.GetConnectionSummary(), "SSI: 24 bits 0 bps");
    s.SetTransmission(0);
    // Unlike SetUartParity, which refuses 5 and more, a whole record is taken without that range
    // check. The summary must cope with such a value and shows a question mark.
    uart.parity = 6;
    s.SetParameters(0, &uart);
    EXPECT_EQ(s.GetConnectionSummary(), "Asynchron: 9600 7?1");
}

// A type outside 0 to 3 falls back to the name of type 0.
TEST(AnalyzerSettings, ManchesterNames)
{
    const std::pair<int, const char*> cases[] = {{0, "Manchester I"},  {1, "Manchester II"}, {2, "Manchester T0"},
                                                 {3, "Manchester T1"}, {4, "Manchester I"},  {-1, "Manchester I"}};
    for (const auto& [type, name] : cases)
        EXPECT_EQ(AnalyzerSettings::GetManchesterName(type), name);
}

TEST(AnalyzerSettings, SignalNamesByModelSchemeAndWiring)
{
    struct Case {
        // Both wirings are set in each row, but the one of the row's own transmission is what
        // counts: the Manchester row with bus names has UART wiring 0 and Manchester wiring 1.
        int model, scheme, transmission, uartWiring, manchesterWiring;
        Names expected;
    };
    // Also the default of the custom list, which is why the last row, with scheme 0 on a fresh
    // record, expects it too.
    const Names sig = {"Sig1", "Sig2", "Sig3", "Sig4", "Sig5", "Sig6", "Sig7", "Sig8", "Data A", "Data B"};
    // The model decides between RS-232 names and channel names. Scheme 2 swaps the paired RS-232
    // names, so RxD and TxD change places. On the bus models the wiring changes the last two
    // names, for example UART wiring 1 to separate segments and wiring 3 to CH1+CH2 with CH3.
    const Case cases[] = {
        {0, 1, 0, 0, 0, {"DCD", "RxD", "TxD", "DTR", "DSR", "RTS", "CTS", "RI", "RxData", "TxData"}},
        {2, 2, 1, 0, 0, {"DCD", "TxD", "RxD", "DSR", "DTR", "CTS", "RTS", "RI", "TxData", "RxData"}},
        {1, 1, 0, 1, 0, {"CH1", "CH2", "CH3", "CH4", "BDIR", "BSIG", "IO1", "IO2", "Bus Seg1 CH1", "Bus Seg2 CH2"}},
        {3, 5, 0, 3, 0, {"CH1", "CH2", "CH3", "CH4", "BDIR", "BSIG", "IO1", "IO2", "Bus Seg CH1+CH2", "Bus CH3"}},
        {3, 1, 1, 2, 2, {"CH1", "CH2", "CH3", "CH4", "FRM:A", "BITS:A", "FRM:B", "BITS:B", "SSI Bus A", "SSI Bus B"}},
        {3,
         1,
         2,
         0,
         1,
         {"CH1", "CH2", "CH3", "CH4", "BDIR", "BSIG", "IO1", "IO2", "Manchester Bus A", "Manchester Bus B"}},
        // Lists without names (only a document selects them): the neutral names.
        {3, 1, 2, 0, 3, sig},
        {0, 11, 0, 0, 0, sig},
        {2, 99, 0, 0, 0, sig},
        // The individual scheme is the record's own list.
        {1, 0, 2, 0, 0, sig},
    };
    for (const auto& c : cases) {
        AnalyzerSettings s;
        s.SetModel(c.model);
        s.SetNamingScheme(c.scheme);
        s.SetTransmission(c.transmission);
        s.SetWiring(0, c.uartWiring);
        s.SetWiring(2, c.manchesterWiring);
        EXPECT_EQ(s.GetSignalNames(), c.expected)
            << "model " << c.model << " scheme " << c.scheme << " transmission " << c.transmission;
    }
}

TEST(AnalyzerSettings, IndividualNames)
{
    AnalyzerSettings s;
    // Under scheme 0 GetSignalNames returns the custom list, so the changes below become visible.
    s.SetNamingScheme(0);
    EXPECT_TRUE(s.SetSignalName(9, "Bus"));
    EXPECT_FALSE(s.SetSignalName(10, "x"));
    EXPECT_FALSE(s.SetSignalName(-1, "x"));
    EXPECT_EQ(s.GetSignalNames().at(9), "Bus");

    // A shorter list replaces the old one whole and is not filled up to ten. The valid positions
    // follow its length, so 8 and 9 are now refused, although 9 was accepted above.
    s.SetSignalNames({"a", "b", "c", "d", "e", "f", "g", "h"});
    EXPECT_FALSE(s.SetSignalName(8, "x"));
    EXPECT_FALSE(s.SetSignalName(9, "x"));
    EXPECT_TRUE(s.SetSignalName(7, "H"));
    EXPECT_EQ(s.GetSignalNames(), (Names{"a", "b", "c", "d", "e", "f", "g", "H"}));
    s.ResetSignalNames();
    EXPECT_EQ(s.GetSignalNames().size(), 10u);
}

// Reset brings back defaults but spares what identifies the device, the file prefix and the recent
// files. Each value is first moved away from its default, as otherwise a Reset that did nothing
// could pass.
TEST(AnalyzerSettings, FactoryResetKeepsIdentityPrefixAndRecentFiles)
{
    AnalyzerSettings s;
    s.SetModel(3);
    s.SetSerialNumber("QVX12345");
    s.SetAutosaveFilePrefix("run-");
    s.SetRecentFiles({"/a.qvxlog", "/b.qvxprj"});
    s.SetFtdiLatencyTimer(16);
    s.SetStartTimeOffset(3600);
    s.SetAutosaveDirectory("/elsewhere");
    s.SetTransmission(2);
    s.SetWiringKey(19);
    s.SetNamingScheme(0);
    // One name is enough to show that Reset restores the full list of ten and not just the naming
    // scheme.
    s.SetSignalNames({"x"});
    s.SetLoopMode(true);
    qvx::common::SsiParameters ssi;
    ssi.bits = 13;
    s.SetParameters(1, &ssi);

    s.Reset();
    EXPECT_EQ(s.Model(), 3);
    EXPECT_EQ(s.SerialNumber(), "QVX12345");
    EXPECT_EQ(s.AutosaveFilePrefix(), "run-");
    EXPECT_EQ(s.RecentFiles(), (Names{"/a.qvxlog", "/b.qvxprj"}));
    EXPECT_EQ(s.FtdiLatencyTimer(), 4);
    EXPECT_EQ(s.StartTimeOffset(), 0);
    EXPECT_EQ(s.AutosaveDirectory(), AnalyzerSettings::DefaultAutosaveDirectory());
    EXPECT_EQ(s.Transmission(), 0);
    EXPECT_EQ(s.GetWiringKey(), 0);
    EXPECT_EQ(s.NamingScheme(), 1);
    EXPECT_EQ(s.CustomSignalNames().size(), 10u);
    EXPECT_FALSE(s.LoopMode());
    // Parameter records of transmissions that are not selected have to be reset as well:
    // Manchester was current here, not SSI.
    EXPECT_EQ(s.GetSsi(), qvx::common::SsiParameters());
}

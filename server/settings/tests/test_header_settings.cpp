// What a record header gives the settings when its file is opened: the values
// that fit their setters, and a note for each that does not.
#include "libqvxcommon/core/RecordHeader.h"
#include "libqvxcommon/core/Version.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/HeaderSettings.h"
#include "server/settings/SettingsTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using qvx::app::AnalyzerSettings;
using qvx::common::RecordHeader;

namespace {

// A header as a file holds it: the good 19200 8E1 text of `model` with some
// lines replaced ("key" -> "value"), read back. A synchronous transmission
// gets the channel codes it is recorded with (10: the first synchronous
// function) unless the change names them.
RecordHeader HeaderWith(int model, const std::map<std::string, std::string>& changed)
{
    RecordHeader good(qvx::common::GetVersionText(true), model, 19200, 8, 2, 0x301, 0);
    const auto transmission = changed.find("transmission");
    // Compared as text, so the deliberately bad codes 99 and -1 keep the channel codes of the UART
    // header.
    if (transmission != changed.end() && (transmission->second == "1" || transmission->second == "2")) {
        // Set before the header is written, so that a change naming auxio1 or auxio2 still
        // replaces them in the text.
        good.SetAuxIo(0, 10);
        good.SetAuxIo(1, 10);
    }
    std::string text;
    good.Write(text);
    for (const auto& [key, value] : changed) {
        const std::string line = key + ":";
        // The newline in front ties the match to the start of a line, so a key that is the tail of
        // a longer one is not hit.
        const std::size_t at = text.find("\n" + line);
        if (at == std::string::npos) {
            // A key the written header does not have is added as a line of its own.
            text += line + value + "\n";
            continue;
        }
        // Skips the newline and "key:", so the text up to the line's end is replaced. If no
        // newline follows, the count is larger than the rest and replace stops at the end of the
        // text.
        const std::size_t begin = at + 1 + line.size();
        text.replace(begin, text.find('\n', begin) - begin, value);
    }
    RecordHeader header;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(header.Read(text.data(), text.size())) << text;
    return header;
}

// Settings of `model` whose line differs from every header's: 9600 7O1,
// SSI 12 bits at 1000, Manchester II at 5000, wiring 1, IO1 function 3.
AnalyzerSettings Prepared(int model)
{
    AnalyzerSettings s;
    // The model decides which bit rates and transmissions of the header will be accepted, so it
    // belongs to the starting state.
    s.SetModel(model);
    s.SetUartBitRate(9600);
    s.SetUartDataBits(7);
    s.SetUartParity(1);
    s.SetSsiBits(12);
    s.SetSsiBitRate(1000);
    s.SetManchesterType(1);
    s.SetManchesterBitRate(5000);
    s.SetWiring(AnalyzerSettings::TransmissionUart, 1);
    s.SetAuxiliaryIOValue(0, 3);
    // Differs from the 0x301 of the headers, so a mask that was not taken over would show.
    s.SetSignalsEnabled(0xFF);
    return s;
}

} // namespace

// A refused value leaves the prepared one in place and the remaining values are still taken, so a
// summary can mix both sources. The exception is the transmission: if it is refused, the line
// stays as prepared.
TEST(HeaderSettings, EachHeaderValueOutOfItsRangeIsRefusedAndTheRestOfTheHeaderIsTaken)
{
    struct Case {
        const char* what;
        int model;
        std::map<std::string, std::string> changed;
        std::string summary; // the line afterwards
        // Expected notes, compared as a whole, so their order matters too: bit rate, data bits,
        // parity.
        std::vector<std::string> refused;
    };
    // Prepared gives 9600 7O1 and the good header 19200 8E1. With bit rate 0 the result is
    // therefore 9600 8E1, with parity 7 it is 19200 8O1. 2000000 is refused for model 2 and taken
    // for model 3.
    const Case cases[] = {
        {"a good header", 2, {}, "Asynchron: 19200 8E1", {}},
        {"negative bit rate", 2, {{"bitrate", "-1"}}, "Asynchron: 9600 8E1", {"bit rate -1"}},
        {"bit rate 0", 2, {{"bitrate", "0"}}, "Asynchron: 9600 8E1", {"bit rate 0"}},
        {"bit rate above the model's", 2, {{"bitrate", "2000000"}}, "Asynchron: 9600 8E1", {"bit rate 2000000"}},
        {"the RS-485 PLUS goes higher", 3, {{"bitrate", "2000000"}}, "Asynchron: 2000000 8E1", {}},
        {"data bits 99", 2, {{"datalen", "99"}}, "Asynchron: 19200 7E1", {"data bits 99"}},
        {"data bits 4", 2, {{"datalen", "4"}}, "Asynchron: 19200 7E1", {"data bits 4"}},
        {"parity 7", 2, {{"parity", "7"}}, "Asynchron: 19200 8O1", {"parity 7"}},
        {"everything at once",
         2,
         {{"bitrate", "-5"}, {"datalen", "-8"}, {"parity", "-1"}},
         "Asynchron: 9600 7O1",
         {"bit rate -5", "data bits -8", "parity -1"}},
        {"transmission 99", 3, {{"transmission", "99"}}, "Asynchron: 9600 7O1", {"transmission 99"}},
        {"transmission -1", 3, {{"transmission", "-1"}}, "Asynchron: 9600 7O1", {"transmission -1"}},
        {"Manchester on an RS-232 PLUS", 2, {{"transmission", "2"}}, "Asynchron: 9600 7O1", {"transmission 2"}},
        {"SSI with bits 99", 3, {{"transmission", "1"}, {"datalen", "99"}}, "SSI: 12 bits 19200 bps", {"data bits 99"}},
        {"SSI delay 5",
         3,
         {{"transmission", "1"}, {"ssiclockdelay", "5"}},
         "SSI: 8 bits 19200 bps",
         {"SSI clock delay 5"}},
        {"Manchester type 9",
         3,
         {{"transmission", "2"}, {"manchestertype", "9"}},
         "Manchester II: 19200 bps",
         {"Manchester type 9"}},
        {"Manchester too fast",
         3,
         {{"transmission", "2"}, {"bitrate", "4000001"}},
         "Manchester I: 5000 bps",
         {"bit rate 4000001"}},
        {"bus wiring 7", 3, {{"buswiring", "7"}}, "Asynchron: 19200 8E1", {"bus wiring 7"}},
        {"auxiliary IO1 12 under UART", 3, {{"auxio1", "12"}}, "Asynchron: 19200 8E1", {"auxiliary IO1 12"}},
        {"auxiliary IO2 -1", 3, {{"auxio2", "-1"}}, "Asynchron: 19200 8E1", {"auxiliary IO2 -1"}},
    };
    std::vector<std::string> trace;
    // The sink writes into a local vector, so the previous one has to be back before this test
    // ends.
    const auto previous = qvx::app::SetSettingsTraceSink([&trace](const std::string& line) { trace.push_back(line); });
    for (const Case& c : cases) {
        trace.clear();
        AnalyzerSettings s = Prepared(c.model);
        // The same refusals come out twice, as the returned list and as one trace line each. The
        // checks below compare both with the table.
        const std::vector<std::string> refused = qvx::app::ReadHeaderSettings(HeaderWith(c.model, c.changed), s);
        EXPECT_EQ(s.GetConnectionSummary(), c.summary) << c.what;
        EXPECT_EQ(refused, c.refused) << c.what;
        EXPECT_EQ(trace.size(), c.refused.size()) << c.what;
        // The size check above does not stop the test, so the smaller size keeps the index inside
        // both lists.
        for (std::size_t i = 0; i < std::min(trace.size(), c.refused.size()); ++i)
            EXPECT_NE(trace[i].find(c.refused[i]), std::string::npos) << c.what << ": " << trace[i];
        // What reaches the analyzer lies in range whatever the header said.
        EXPECT_GE(s.Transmission(), 0) << c.what;
        EXPECT_LE(s.Transmission(), 2) << c.what;
        EXPECT_EQ(s.SignalsEnabled(), 0x301) << c.what << ": the signal mask is taken in any case";
        // Prepared has wiring 1 and the header 0. A row that names a transmission and still ends
        // on UART had it refused, and then the header's wiring is not taken either, so 1 stays.
        const bool wiringRefused = c.changed.count("buswiring") != 0 || c.changed.count("transmission") != 0;
        if (s.Transmission() == AnalyzerSettings::TransmissionUart)
            EXPECT_EQ(s.GetWiring(AnalyzerSettings::TransmissionUart), wiringRefused ? 1 : 0) << c.what;
    }
    qvx::app::SetSettingsTraceSink(previous);
}

// The values go to the SSI record and the synchronous channel functions, and the UART side of the
// record stays as prepared.
TEST(HeaderSettings, ASynchronousHeaderGivesItsOwnRecordAndItsChannels)
{
    // SSI, 16 bits at 250000, delayed, double frames; IO1 with the
    // synchronous function 1 (code 11), wiring 0.
    AnalyzerSettings s = Prepared(3);
    const RecordHeader header = HeaderWith(3,
                                           {{"transmission", "1"},
                                            {"bitrate", "250000"},
                                            {"datalen", "16"},
                                            {"ssiclockdelay", "1"},
                                            {"ssidoubleframe", "1"},
                                            {"auxio1", "11"},
                                            {"auxio2", "10"}});
    // An empty list means that no value of the header was refused.
    EXPECT_TRUE(qvx::app::ReadHeaderSettings(header, s).empty());
    EXPECT_EQ(s.Transmission(), AnalyzerSettings::TransmissionSsi);
    // The fields are bit rate, bits, delay and double frame, in this order.
    EXPECT_EQ(s.GetSsi(), (qvx::common::SsiParameters{250000, 16, 1, true}));
    EXPECT_EQ(s.GetAuxiliaryIO(0), 11);
    // Code 11 under SSI is stored as 11 - 10 = 1.
    EXPECT_EQ(s.SyncAuxiliaryIOValue(0), 1);
    EXPECT_EQ(s.AuxiliaryIOValue(0), 3) << "the asynchronous function stays";
    EXPECT_EQ(s.GetUart().bitrate, 9600) << "the other records stay";
}

// The recorder's and the filter's line-option parsers over any text: the
// signal-line list under both rules (-l, LOGGING_SIGNALS, --pass-signals,
// PASS_SIGNALS) and the serial format (-p, DATAFORMAT), also as the command
// line gives them to the recorder's options. What they take stays in range,
// and what they take reads back the same.
#include "recorder/Args.h"
#include "recorder/SerialFormat.h"
#include "toolchain/SignalList.h"

#include <wx/msgout.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace qvx::app;

// Swallows the parser's error lines.
class QuietOutput : public wxMessageOutput {
protected:
    void Output(const wxString&) override {}
};

void CheckSignalList(const std::string& text, SignalListRule rule)
{
    const SignalList list = ParseSignalList(text, rule);
    // Every item is either taken or listed as ignored, never both dropped.
    std::size_t items = 0;
    for (std::size_t pos = 0;; ++items) {
        const std::size_t comma = text.find(',', pos);
        if (comma == std::string::npos) {
            ++items;
            break;
        }
        pos = comma + 1;
    }
    if (list.ignored.size() > items) {
        std::abort();
    }
    // The lines taken, written as a list, are read as the same lines.
    std::string again;
    for (int n = 1; n <= 8; ++n) {
        if (list.lines & (1 << (n - 1))) {
            again += (again.empty() ? "" : ",") + std::to_string(n);
        }
    }
    const SignalList reread = ParseSignalList(again, rule);
    if (reread.lines != list.lines || !reread.ignored.empty()) {
        std::abort();
    }
}

void CheckSerialFormat(const std::string& text)
{
    int bits = 0, parity = 0, stops = 0;
    if (SerialFormat::Parse(wxString::FromUTF8(text.data(), text.size()), bits, parity, stops)) {
        if (bits < 5 || bits > 9 || parity < 0 || parity > 4 || stops < 1 || stops > 2) {
            std::abort();
        }
    }
    const SerialFormat format(115200, wxString::FromUTF8(text.data(), text.size()));
    if (format.dataBits < 5 || format.dataBits > 9 || format.parity < 0 || format.parity > 4 || format.stopBits < 1 ||
        format.stopBits > 2) {
        std::abort();
    }
}

// The text as the value of -l and -p on the recorder's command line.
void CheckCommandLine(const std::string& text)
{
    for (const char* option : {"-l", "-p"}) {
        std::vector<std::string> words = {"qvx_record", option, text};
        std::vector<char*> argv;
        for (std::string& w : words) {
            argv.push_back(w.data());
        }
        argv.push_back(nullptr);
        Args args(static_cast<int>(words.size()), argv.data());
        if (!args.ParseCommandLine()) {
            continue;
        }
        if ((args.GetSignalMask() & ~0x3FF) != 0 || (option[1] == 'l' && (args.GetSignalMask() & 0x300) != 0x300)) {
            std::abort();
        }
        int bits = 0, parity = 0, stops = 0;
        args.GetSerialFormat(bits, parity, stops);
        if (bits < 5 || bits > 9 || stops < 1 || stops > 2) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        delete wxMessageOutput::Set(new QuietOutput);
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckSignalList(text, SignalListRule::WholeNumber);
    CheckSignalList(text, SignalListRule::LeadingDigits);
    CheckSerialFormat(text);
    // A command-line word ends at a zero byte.
    CheckCommandLine(text.substr(0, text.find('\0')));
    return 0;
}

/*
 * Turns the text of a scenario into a Scenario: a list of devices, each with its settings and a
 * tree of steps. ParseScenario goes through the text line by line, Tokenize cuts a line into
 * words, and Parser::Line carries out one directive, which changes a setting or adds a step to the
 * innermost open block. The small parse helpers return false on bad input, and Parser::Fail puts
 * the line number in front of the message. The result is filled while parsing goes on, so after a
 * failure it still holds what came before the bad line.
 */
#include "device/sim/Scenario.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace qvx::device::sim {

namespace {

constexpr uint64_t kMaxOverrunNs = 3600ull * 1000000000ull;

// Splits one line into words; a double-quoted text is one word (quotes kept),
// with \" and \\ inside; '#' outside quotes starts a comment.
bool Tokenize(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    // ParseScenario hands in the same vector for each line, so the words of the line before must
    // go first.
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // The quotes stay on the word so that ParseSendUnits can tell the text "break" from
            // the keyword break.
            std::string word(1, '"');
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                // A backslash takes the next character as it is, whichever it is: \n gives the
                // letter n, not a line feed. As the last character of the line it stands for
                // itself, and the text then counts as unterminated.
                if (q == '\\' && i < line.size()) {
                    word += line[i++];
                    continue;
                }
                if (q == '"') {
                    closed = true;
                    break;
                }
                word += q;
            }
            if (!closed) {
                error = "unterminated text";
                return false;
            }
            word += '"';
            words.push_back(word);
        } else {
            // A bare word runs to the next blank, so a '#' or a quote in its middle belongs to it:
            // 41#x is one word. A quoted text ends at its closing quote even if no blank follows.
            std::string word;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            words.push_back(word);
        }
    }
    return true;
}

// Accepts a whole word or nothing. Twenty characters are enough for the largest 64-bit number in
// decimal, errno catches overflow, and *end catches trailing characters. Signs are refused by hand
// because strtoull takes them and would turn -1 into a huge value. On failure the value is left
// untouched.
bool ParseUnsigned(const std::string& text, uint64_t& value, int base = 10)
{
    if (text.empty() || text.size() > 20)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text.c_str(), &end, base);
    if (errno || !end || *end || text[0] == '-' || text[0] == '+')
        return false;
    value = v;
    return true;
}

// Takes one to three hexadecimal digits with or without 0x in front. The caller sets the limit:
// 0x1FF for bytes on the wire, which may have nine bits, and 0xFF elsewhere.
bool ParseHexByte(const std::string& text, uint16_t& value, uint16_t max)
{
    std::string t = text;
    if (t.size() > 2 && (t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0))
        t = t.substr(2);
    uint64_t v = 0;
    if (t.empty() || t.size() > 3 || !ParseUnsigned(t, v, 16) || v > max)
        return false;
    value = static_cast<uint16_t>(v);
    return true;
}

bool ParseInput(const std::string& text, int& input)
{
    if (text == "A" || text == "a") {
        input = 0;
        return true;
    }
    if (text == "B" || text == "b") {
        input = 1;
        return true;
    }
    return false;
}

bool ParseSendUnits(const std::vector<std::string>& words, size_t from, std::vector<WireUnit>& units,
                    std::string& error)
{
    for (size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
            // Starts after the opening quote and stops before the closing one: "AB" has four
            // characters and gives the bytes 41 and 42, while "" gives none. The cast to uint8_t
            // keeps characters above 7F from being sign-extended into the 16-bit value.
            for (size_t k = 1; k + 1 < w.size(); ++k)
                units.push_back({WireUnit::Byte, static_cast<uint8_t>(w[k]), 0});
        } else if (w == "break") {
            units.push_back({WireUnit::Break, 0, 0});
        } else if (w.rfind("idle:", 0) == 0) {
            uint64_t ns = 0;
            if (!ParseTimeNs(w.substr(5), ns)) {
                error = "bad idle time '" + w + "'";
                return false;
            }
            units.push_back({WireUnit::Idle, 0, ns});
        } else {
            // The unit starts as a plain Byte and a prefix changes just its kind, so parity:00
            // becomes a ParityError with the value 0.
            WireUnit u;
            std::string hex = w;
            if (w.rfind("parity:", 0) == 0) {
                u.kind = WireUnit::ParityError;
                hex = w.substr(7);
            } else if (w.rfind("framing:", 0) == 0) {
                u.kind = WireUnit::FramingError;
                hex = w.substr(8);
            }
            // Nine bits pass here whatever the framing of the input is, because this function does
            // not know the line settings.
            if (!ParseHexByte(hex, u.value, 0x1FF)) {
                error = "bad byte '" + w + "'";
                return false;
            }
            units.push_back(u);
        }
    }
    return true;
}

// The state of one parse. The first entry of blocks is the script of the current device, and each
// further one is the body of an open repeat. These are pointers into vectors, and they hold
// because steps are added to the innermost block alone: an outer vector cannot grow, and so move
// its steps, until the inner block is closed.
struct Parser {
    Scenario& scenario;
    std::string& error;
    std::vector<std::vector<Step>*> blocks; // innermost last
    DeviceSpec* device = nullptr;
    int lineNo = 0;

    bool Fail(const std::string& message)
    {
        error = "line " + std::to_string(lineNo) + ": " + message;
        return false;
    }

    // Lets a scenario do without a 'device' line: the first directive that needs a device creates
    // one with the default values. A 'device' line after that adds a second device and does not
    // rename the first.
    DeviceSpec& CurrentDevice()
    {
        if (!device) {
            scenario.devices.emplace_back();
            device = &scenario.devices.back();
            blocks = {&device->script};
        }
        return *device;
    }

    // The number n includes the directive itself: 'line' asks for 4 words and reports 3 missing
    // arguments. Callers that join this test with others replace the message with their own.
    bool Need(const std::vector<std::string>& w, size_t n)
    {
        if (w.size() < n)
            return Fail("'" + w[0] + "' needs " + std::to_string(n - 1) + " argument(s)");
        return true;
    }

    // Carries out one line, which must have at least one word. The directives for the whole
    // scenario and 'device' come first, so that they do not create a default device. Settings
    // return at once, while most step directives fill s and share the push at the end.
    bool Line(const std::vector<std::string>& w)
    {
        const std::string& key = w[0];
        if (key == "clock") {
            if (!Need(w, 2))
                return false;
            if (w[1] == "virtual")
                scenario.realTime = false;
            else if (w[1] == "realtime")
                scenario.realTime = true;
            else
                return Fail("clock is 'virtual' or 'realtime'");
            return true;
        }
        if (key == "buffer") {
            uint64_t n = 0;
            if (!Need(w, 2) || !ParseUnsigned(w[1], n) || n < 64 || n > (1u << 30))
                return Fail("buffer needs a size from 64 to 1073741824 bytes");
            scenario.bufferBytes = n;
            return true;
        }
        if (key == "device") {
            // The assignment to blocks below would drop an open repeat, and its 'end' would then
            // find nothing to close.
            if (blocks.size() > 1)
                return Fail("'device' inside a repeat");
            if (!Need(w, 3))
                return false;
            // Adding a device may move the earlier ones in memory, so the device pointer and the
            // blocks are both set anew right after it.
            scenario.devices.emplace_back();
            device = &scenario.devices.back();
            blocks = {&device->script};
            std::string d = w[1];
            if (d.size() >= 2 && d.front() == '"' && d.back() == '"')
                d = d.substr(1, d.size() - 2);
            if (d.empty() || d.size() > 63)
                return Fail("a description has 1 to 63 characters");
            if (w[2].empty() || w[2].size() > 15)
                return Fail("a serial number has 1 to 15 characters");
            device->description = d;
            device->serialNumber = w[2];
            // The options may come in any order. Those with a number also consume the next word,
            // hence the extra ++i. If the number is missing or out of range the chain runs on to
            // the last branch, so 'link 3' is reported as an unknown option 'link'.
            for (size_t i = 3; i < w.size(); ++i) {
                uint64_t v = 0;
                if (w[i] == "loaded")
                    device->firmwareLoaded = true;
                else if (w[i] == "empty")
                    device->firmwareLoaded = false;
                else if (w[i] == "memory-fail")
                    device->memoryOk = false;
                else if (w[i] == "usb-fail")
                    device->failUsbParameters = true;
                else if (w[i] == "real-bridge")
                    device->realBridge = true;
                else if (w[i] == "open-fail")
                    device->openFails = true;
                else if (w[i] == "link" && i + 1 < w.size() && ParseUnsigned(w[i + 1], v) && v <= 2)
                    device->link = static_cast<int>(v), ++i;
                else if (w[i] == "version" && i + 1 < w.size() && ParseUnsigned(w[i + 1], v) && v <= 15)
                    device->version = static_cast<int>(v), ++i;
                else if (w[i] == "stall-download" && i + 1 < w.size() && ParseUnsigned(w[i + 1], v) && v > 0)
                    device->stallDownloadAfter = v, ++i;
                else
                    return Fail("unknown device option '" + w[i] + "'");
            }
            return true;
        }
        DeviceSpec& dev = CurrentDevice();
        // Valid only after CurrentDevice, because blocks is empty until there is a device.
        std::vector<Step>& block = *blocks.back();
        if (key == "line") {
            int input = 0;
            if (!Need(w, 4) || !ParseInput(w[1], input))
                return Fail("line needs A or B, a bit rate and a framing such as 8N1");
            uint64_t rate = 0;
            LineFraming f;
            if (!ParseUnsigned(w[2], rate) || rate < 50 || rate > 50000000 || !ParseFraming(w[3], f))
                return Fail("bad line rate or framing");
            f.bitRate = static_cast<uint32_t>(rate);
            // A setting of the device and not a step: a second 'line' for the same input replaces
            // the first, wherever it stands between the steps.
            dev.line[input] = f;
            dev.lineGiven[input] = true;
            return true;
        }
        if (key == "ssi-scan") {
            if (!Need(w, 2) || w[1].empty() || w[1].size() > 16 ||
                w[1].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                return Fail("ssi-scan needs up to 16 hexadecimal digits");
            // The digits were checked above and sixteen of them fill 64 bits exactly, so stoull
            // cannot throw. A shorter word ends up in the low nibbles: 12 gives 0x12 with zeros
            // above it.
            dev.ssiScanWord = std::stoull(w[1], nullptr, 16);
            dev.ssiScanGiven = true;
            return true;
        }
        if (key == "outside-start") {
            uint64_t ns = 0, value = 0;
            if (!Need(w, 3) || !ParseTimeNs(w[1], ns) || !ParseUnsigned(w[2], value) || value > 0xFFFFFFFFu)
                return Fail("outside-start needs a delay and a start-time value");
            dev.outsideStart = true;
            dev.outsideStartDelayNs = ns;
            dev.outsideStartValue = static_cast<uint32_t>(value);
            return true;
        }
        Step s;
        if (key == "send") {
            if (!Need(w, 3) || !ParseInput(w[1], s.input))
                return Fail("send needs A or B and bytes");
            s.kind = Step::Send;
            std::vector<std::string> words = w;
            // The '&' has to be taken off before the units are parsed, or it would be refused as a
            // bad byte.
            if (words.back() == "&") {
                s.parallel = true;
                words.pop_back();
            }
            std::string why;
            if (!ParseSendUnits(words, 2, s.units, why))
                return Fail(why);
        } else if (key == "flood") {
            if (!Need(w, 3))
                return false;
            s.kind = Step::Flood;
            // Builds the bit mask of the inputs, where 0 marks a bad word. Unlike in 'send',
            // lower-case letters are not accepted.
            s.input = w[1] == "A" ? 1 : w[1] == "B" ? 2 : w[1] == "AB" ? 3 : 0;
            if (!s.input)
                return Fail("flood needs A, B or AB");
            if (w[2] == "forever")
                s.count = 0;
            else if (!ParseUnsigned(w[2], s.count) || s.count == 0)
                return Fail("flood needs a count or 'forever'");
            s.parallel = w.size() > 3 && w[3] == "&";
        } else if (key == "wait" || key == "at") {
            if (!Need(w, 2) || !ParseTimeNs(w[1], s.ns))
                return Fail("bad time");
            s.kind = key == "wait" ? Step::Wait : Step::At;
        } else if (key == "lines" || key == "valid") {
            uint16_t v = 0;
            if (!Need(w, 2) || !ParseHexByte(w[1], v, 0xFF))
                return Fail(key + " needs a hexadecimal byte");
            s.kind = key == "lines" ? Step::Lines : Step::Valid;
            s.value = static_cast<uint8_t>(v);
        } else if (key == "cpu") {
            if (!Need(w, 2))
                return false;
            s.kind = Step::Cpu;
            for (size_t i = 1; i < w.size(); ++i) {
                uint16_t v = 0;
                if (!ParseHexByte(w[i], v, 0xFF))
                    return Fail("cpu needs hexadecimal bytes");
                s.units.push_back({WireUnit::Byte, v, 0});
            }
        } else if (key == "fault") {
            if (!Need(w, 2))
                return false;
            if (w[1] == "lost-word")
                s.kind = Step::LostWord;
            else if (w[1] == "unplug")
                s.kind = Step::Unplug;
            else if (w[1] == "read-error")
                s.kind = Step::ReadError;
            else if (w[1] == "overrun") {
                // Each lost counter period comes back in a gap item: bounded.
                if (!Need(w, 3) || !ParseTimeNs(w[2], s.ns) || s.ns > kMaxOverrunNs)
                    return Fail("fault overrun needs a duration of at most 1h");
                s.kind = Step::Overrun;
            } else
                return Fail("unknown fault '" + w[1] + "'");
        } else if (key == "outside-stop") {
            s.kind = Step::OutsideStop;
        } else if (key == "repeat") {
            if (!Need(w, 2))
                return false;
            s.kind = Step::Repeat;
            if (w[1] == "forever")
                s.count = 0;
            else if (!ParseUnsigned(w[1], s.count) || s.count == 0)
                return Fail("repeat needs a count or 'forever'");
            // The script itself counts as one block, so 16 open repeats make a size of 17, and the
            // seventeenth repeat is refused.
            if (blocks.size() > 16)
                return Fail("repeats nest at most 16 deep");
            // The step is stored before its body is filled, and the pointer is taken from the
            // stored copy, since s has been moved from. Returning here skips the common push,
            // which would add the step twice.
            block.push_back(std::move(s));
            blocks.push_back(&block.back().body);
            return true;
        } else if (key == "end") {
            // The first block is the device's script and must stay, so there has to be a second
            // one to close.
            if (blocks.size() < 2)
                return Fail("'end' without 'repeat'");
            blocks.pop_back();
            return true;
        } else {
            return Fail("unknown directive '" + key + "'");
        }
        block.push_back(std::move(s));
        return true;
    }
};

} // namespace

// Reads digits with at most one point, followed directly by a unit. The unit is required, so a
// bare 0 fails. For 2.5us the number 2.5 is multiplied by 1e3 and gives 2500; fractions of a
// nanosecond are rounded. Below the limit of 1e15 a double still holds whole nanoseconds exactly.
bool ParseTimeNs(const std::string& text, uint64_t& ns)
{
    size_t i = 0;
    while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.'))
        ++i;
    if (i == 0 || i > 24)
        return false;
    const std::string number = text.substr(0, i), unit = text.substr(i);
    if (std::count(number.begin(), number.end(), '.') > 1)
        return false;
    double scale = 0;
    if (unit == "ns")
        scale = 1;
    else if (unit == "us")
        scale = 1e3;
    else if (unit == "ms")
        scale = 1e6;
    else if (unit == "s")
        scale = 1e9;
    else
        return false;
    const double v = std::strtod(number.c_str(), nullptr) * scale;
    if (!(v >= 0) || v > 1e15) // at most about eleven days
        return false;
    ns = static_cast<uint64_t>(std::llround(v));
    return true;
}

// Sets all fields but the bit rate, which the caller adds. The parity letter may be lower case but
// is stored in upper case, because FrameBits compares it with 'N' and would count a parity bit for
// 'n'.
bool ParseFraming(const std::string& text, LineFraming& f)
{
    if (text.size() != 3 || text[0] < '5' || text[0] > '9' || (text[2] != '1' && text[2] != '2'))
        return false;
    const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
    if (p != 'N' && p != 'O' && p != 'E' && p != 'M' && p != 'S')
        return false;
    // Nine data bits go without parity, which keeps a frame at 12 bits at most: 9N2 and 8E2 both
    // take 12, while 9E2 would take 13.
    if (text[0] == '9' && p != 'N')
        return false;
    f.dataBits = text[0] - '0';
    f.parity = p;
    f.stopBits = text[2] - '0';
    return true;
}

bool ParseScenario(const std::string& text, Scenario& out, std::string& error)
{
    // Clears whatever an earlier parse left in the caller's object.
    out = Scenario{};
    Parser parser{out, error, {}, nullptr, 0};
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> words;
    while (std::getline(in, line)) {
        // Blank lines and comments count too, so that the number in a message matches the text.
        ++parser.lineNo;
        std::string why;
        if (!Tokenize(line, words, why))
            return parser.Fail(why);
        // Parser::Line reads the first word without checking, so lines with no words stop here.
        if (words.empty())
            continue;
        if (!parser.Line(words))
            return false;
    }
    if (parser.blocks.size() > 1) {
        error = "a 'repeat' has no 'end'";
        return false;
    }
    // Even an empty text gives one default device with an empty script, so a successful parse
    // yields at least one device.
    if (out.devices.empty())
        out.devices.emplace_back();
    return true;
}

} // namespace qvx::device::sim

// The text of a script file from any bytes: without a byte-order mark the bytes stay as
// they are, a UTF-8 mark is dropped, and UTF-16 text either does not convert or
// converts to UTF-8 that encodes back to the same units. Reading the bytes as a file
// gives the same text.

#include "viewer/lua/ScriptText.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// Strict UTF-8 back to UTF-16 code units in the given byte order; none for anything
// the converter must never write (a bad lead or follow byte, an overlong form, a
// surrogate, a value above U+10FFFF).
std::optional<std::string> Utf8ToUtf16(std::string_view text, bool littleEndian)
{
    std::string out;
    const auto put = [&](std::uint32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            return std::nullopt;
        }
        std::uint32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto follow = static_cast<unsigned char>(text[i + k]);
            if ((follow & 0xC0) != 0x80) {
                return std::nullopt;
            }
            c = c << 6 | (follow & 0x3F);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < least[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
        i += length;
    }
    return out;
}

bool HasSurrogate(std::string_view units, bool littleEndian)
{
    for (std::size_t i = 0; i + 1 < units.size(); i += 2) {
        const auto high = static_cast<unsigned char>(units[littleEndian ? i + 1 : i]);
        if (high >= 0xD8 && high <= 0xDF) {
            return true;
        }
    }
    return false;
}

// One file for every input, read through its /proc name as a script host reads a path.
int File()
{
    static const int fd = memfd_create("fuzz-script", 0);
    Check(fd >= 0);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using qvx::app::ScriptTextFromBytes;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = ScriptTextFromBytes(bytes);

    const bool little = bytes.starts_with("\xFF\xFE");
    if (little || bytes.starts_with("\xFE\xFF")) {
        if (text) {
            const std::optional<std::string> units = Utf8ToUtf16(*text, little);
            Check(units && *units == bytes.substr(2));
        } else {
            Check(bytes.size() % 2 == 1 || HasSurrogate(bytes.substr(2), little)); // nothing else fails
        }
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        Check(text && *text == bytes.substr(3));
    } else {
        Check(text && *text == bytes);
    }

    const int fd = File();
    Check(ftruncate(fd, 0) == 0 && pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));
    const qvx::app::ScriptFile file = qvx::app::ReadScriptText("/proc/self/fd/" + std::to_string(fd));
    Check(file.ok == text.has_value() && (!file.ok || file.text == *text));
    Check(file.ok || !file.error.empty());
    return 0;
}

// Record header blocks and their key-value text, as read from record files and
// streams of unknown origin.
#include "libqvxcommon/core/KeyValueText.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace qvx::common;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    KeyValueText kv("\n", ':');
    kv.Parse(text);
    for (const auto& [key, value] : kv.Entries()) {
        if (value.find('\r') != std::string::npos && value.back() == '\r')
            std::abort(); // a line end never reaches a value
    }

    RecordHeader header;
    if (!header.Read(data, size))
        return 0;

    // Whatever was read is written into one block that reads back the same.
    RecordHeaderBlock block;
    if (!header.WriteBlock(block))
        return 0;
    if (block[RecordHeaderSize - 1] != '\0')
        std::abort();
    RecordHeader back;
    if (!back.Read(block.data(), block.size()))
        std::abort();
    if (back.Analyzer() != header.Analyzer() || back.Bitrate() != header.Bitrate() ||
        back.StartTime() != header.StartTime() || back.EventMask() != header.EventMask())
        std::abort();
    for (int i = 0; i < RecordHeader::RegionCount; ++i) {
        if (back.Region(i).IsDefined() != header.Region(i).IsDefined() ||
            back.Region(i).Start() != header.Region(i).Start() || back.Region(i).End() != header.Region(i).End())
            std::abort();
    }
    return 0;
}

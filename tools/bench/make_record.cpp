// Writes a record stream of N events (header block, then events of both inputs
// and line states) to standard output, for the side-by-side tool measurements.
#include "libqvxcommon/core/LogEvent.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    header.SetHighRes(1);
    header.SetStartTime(1700000000);
    qvx::common::RecordHeaderBlock block{};
    header.WriteBlock(block);
    std::fwrite(block.data(), 1, block.size(), stdout);
    std::vector<qvx::common::LogEvent> chunk(65536);
    for (unsigned long long n = 0; n < count;) {
        std::size_t k = 0;
        for (; k < chunk.size() && n < count; ++k, ++n) {
            qvx::common::LogEvent& e = chunk[k];
            e.SetType(n % 10 == 9 ? 2 : static_cast<uint8_t>(n & 1));
            e.SetTimestamp(520833ull * n);
            e.SetData(static_cast<uint16_t>(n & 0xFF));
            e.SetLogicState(static_cast<uint8_t>(n >> 3));
            e.SetValidState(0x0F);
            e.SetNumber(static_cast<uint32_t>(n));
        }
        if (std::fwrite(chunk.data(), sizeof chunk[0], k, stdout) != k)
            return 1;
    }
    return 0;
}

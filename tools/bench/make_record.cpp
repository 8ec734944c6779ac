// Writes a record stream of N events (header block, then events of both inputs
// and line states in the mix given, default A45,B45,L10) to standard output,
// for the side-by-side tool measurements:  qvxtools_make_record N [MIX]
// The events are numbered and counted as the server stores them, so the file
// is what a save of such a record writes.
#include "libqvxcommon/benchsupport/RecordMix.h"
#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/RecordHeader.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
    qvx::bench::RecordMix mix;
    if (argc > 2 && !qvx::bench::ParseRecordMix(argv[2], mix)) {
        std::fprintf(stderr, "usage: qvxtools_make_record [events] [mix like A45,B45,L10]\n");
        return 2;
    }
    qvx::common::RecordHeader header;
    header.SetVersion("7.0.12");
    header.SetHighRes(1);
    header.SetStartTime(1700000000);
    qvx::common::RecordHeaderBlock block{};
    header.WriteBlock(block);
    std::fwrite(block.data(), 1, block.size(), stdout);
    qvx::bench::RecordGenerator generator(mix);
    auto info = std::make_unique<qvx::common::LogInfo>();
    info->Clear();
    qvx::common::EventCounter counter(*info);
    std::vector<qvx::common::LogEvent> chunk(65536);
    for (unsigned long long n = 0; n < count;) {
        std::size_t k = 0;
        for (; k < chunk.size() && n < count; ++k, ++n) {
            chunk[k] = generator.Next();
            counter.CountEvent(chunk[k], static_cast<std::uint32_t>(n));
        }
        if (std::fwrite(chunk.data(), sizeof chunk[0], k, stdout) != k)
            return 1;
    }
    return 0;
}

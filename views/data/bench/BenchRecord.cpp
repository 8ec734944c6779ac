/*
 * Builds a synthetic record of a chosen size and offers it through a separate reader. The info
 * block comes first because the counter updates it for every event written.
 */
#include "views/data/bench/BenchRecord.h"

#include "libqvxcommon/core/EventCounter.h"
#include "libqvxcommon/files/FilePaths.h"
#include "libqvxcommon/ipc/SharedNames.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace qvx::app::dataview {

using qvx::common::LogEvent;

BenchRecord::BenchRecord(std::uint32_t count)
{
    const char* folder = std::getenv("QVX_BENCH_FOLDER");
    // The process id keeps benchmarks running side by side from sharing a file.
    path = wxString::Format("%s/qvx-bench-dump-%d",
                            folder != nullptr ? wxString::FromUTF8(folder) : qvx::common::GetTempFolder(),
                            static_cast<int>(getpid()));
    info = std::make_unique<qvx::ipc::SharedType<qvx::common::LogInfo>>(qvx::ipc::InfoBlockName(getpid()),
                                                                        qvx::ipc::kSharedWriter);
    info->Open();
    Info().Clear();
    events = std::make_unique<EventArray>(path, qvx::ipc::kSharedWriter);
    events->Create(count);
    events->Open();
    qvx::common::EventCounter counter(Info());
    LogEvent e;
    for (std::uint32_t n = 0; n < count; ++n) {
        // Event 99 is the first B byte, with data 99 and timestamp 100000. The timestamp is
        // widened before multiplying, as the product outgrows 32 bits after about 4.29 million
        // events.
        e.SetType(n % 100 == 99 ? qvx::common::EventDataB : qvx::common::EventDataA);
        e.SetData(static_cast<std::uint16_t>(n & 0xFF));
        e.SetTimestamp(std::uint64_t{n} * 1000 + 1000);
        // Count before the append is the index this event will get, 0 for the first.
        counter.CountEvent(e, events->Count());
        events->Append(e);
    }
    reader = std::make_unique<EventArray>(*events);
    reader->Open();
}

BenchRecord::~BenchRecord()
{
    // Both arrays let go of the file before it is removed.
    reader.reset();
    events.reset();
    std::filesystem::remove(path.utf8_string());
}

long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace qvx::app::dataview

// A configuration file read into every stream tool's options, as ReadConfigFile
// hands each key line to the tool's ApplyConfigKey: whatever the file holds,
// the options stay what the tools can run with.
#include "toolchain/ConfigFile.h"
#include "tools/filter/FilterArgs.h"
#include "tools/format/FormatArgs.h"
#include "tools/split/SplitArgs.h"
#include "tools/trigger/TriggerArgs.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The file lives in memory only: nothing is left behind, whatever ends the run.
    static const int fd = memfd_create("qvx_fuzz_tool_config", MFD_CLOEXEC);
    static const wxString path = wxString::FromUTF8("/proc/self/fd/" + std::to_string(fd));
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        std::abort();
    char program[] = "qvx_tool";
    char* argv[] = {program, nullptr};

    qvx::app::filter::Args filter(1, argv);
    qvx::app::ReadConfigFile(path, filter);
    const qvx::app::PassRange& range = filter.range;
    if (range.kind < 0 || range.kind > 2 || (range.kind == 1 && range.fromNs >= range.toNs) ||
        (range.kind == 2 && !(range.from < range.to)) || (filter.mask & ~0x3FF) != 0)
        std::abort();

    qvx::app::split::Args split(1, argv);
    qvx::app::ReadConfigFile(path, split);
    if (split.number < 1 || split.splitTime < 1)
        std::abort(); // a count or time of 0 would close every file before its first event

    qvx::app::format::Args format(1, argv);
    qvx::app::ReadConfigFile(path, format);

    qvx::app::trigger::Args trigger(1, argv);
    qvx::app::ReadConfigFile(path, trigger);
    return 0;
}

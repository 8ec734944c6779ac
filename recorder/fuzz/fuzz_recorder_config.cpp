// A configuration file (the first part of the input, up to a zero byte) read
// into the recorder's options, then the record header built from them, then
// the rest of the input taken as the analyzer's word stream: the options stay
// in their ranges, the header is whole or refused, and every byte of the
// stream is consumed.
#include "device/Fifo.h"
#include "device/ItemStream.h"
#include "device/RawEventDecoder.h"
#include "libqvxcommon/core/LogEvent.h"
#include "recorder/Args.h"
#include "recorder/BuildRecordHeader.h"
#include "toolchain/ConfigFile.h"

#include <wx/log.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        wxLog::EnableLogging(false); // the reports of bad values
        return true;
    }();
    (void)quiet;

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string configText = input.substr(0, split);
    const std::string stream = split == std::string::npos ? std::string() : input.substr(split + 1);

    // The file lives in memory only: nothing is left behind, whatever ends the run.
    static const int fd = memfd_create("qvx_fuzz_recorder_config", MFD_CLOEXEC);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, configText.data(), configText.size(), 0) != static_cast<ssize_t>(configText.size())) {
        std::abort();
    }
    char program[] = "qvx_record";
    char* argv[] = {program, nullptr};
    qvx::app::Args args(1, argv);
    qvx::app::ReadConfigFile(path, args);
    if (args.GetBitRate() < 1 || args.GetBitRate() > qvx::app::Args::kMaxBitRate || args.GetAuxIo(0) < 0 ||
        args.GetAuxIo(0) > qvx::app::Args::kMaxAuxIo || args.GetWiring() < 0 || args.GetWiring() > 3 ||
        args.GetTransferDelay() < 0 || args.GetTransferDelay() > 100) {
        std::abort();
    }
    const std::string header = qvx::app::BuildRecordHeader(0, args.GetSerialNumber().utf8_string(), "", args, 0);
    if (!header.empty() && (header.size() != 3072 || header[3071] != '\0')) {
        std::abort();
    }

    zrb::Fifo fifo(stream.size() + 1);
    fifo.Write(stream.data(), static_cast<int>(stream.size()));
    qvx::device::RawEventDecoder decoder;
    qvx::device::ItemStream items(fifo, decoder);
    qvx::common::LogEvent event;
    std::uint64_t carry = 0;
    int result = 0;
    std::size_t decoded = 0;
    while (items.Next(event, carry, args.IsNineBit(), result)) {
        ++decoded;
    }
    // Whole items plus skipped bytes account for all but a short tail.
    if (decoded * 4 + items.SkippedBytes() + 4 <= stream.size()) {
        std::abort();
    }
    return 0;
}

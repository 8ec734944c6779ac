// A random option set over a random record stream, through what the tools run:
// the reader (header block, older-layout conversion, partial last event), the
// passed-on header, the filter, the writer and the export columns.
//
// Input: one byte of flags (the range kind, data bits of the mask, the row
// separator, line ends, copied runs, a block without a zero byte), then four texts each after a length byte (format,
// range, signal list, signal names), then the header text after a length byte
// (255: the next 3072 bytes are the block as they are), then the events.
#include "libqvxcommon/stream/RecordReader.h"
#include "libqvxcommon/stream/RecordWriter.h"
#include "toolchain/SignalList.h"
#include "tools/filter/PassFilter.h"
#include "tools/format/CompileFormat.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace qvx::app;
using namespace qvx::common;

class Input {
public:
    Input(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string Text(std::size_t n)
    {
        n = std::min(n, size_ - at_);
        std::string text(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return text;
    }
    std::string Rest() { return Text(size_ - at_); }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Rows go nowhere; only that they can be written counts.
class Discard : public ExportWriter {
protected:
    bool WriteOut(const char*, std::size_t) override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Input input(data, size);
    const uint8_t flags = input.Byte();
    const std::string format = input.Text(input.Byte());
    const std::string rangeText = input.Text(input.Byte());
    const std::string signals = input.Text(input.Byte());
    const std::string names = input.Text(input.Byte());
    const uint8_t headerLength = input.Byte();
    std::string stream;
    if (headerLength == 255) {
        stream = input.Rest();
    } else {
        // A short text padded, with zero bytes or (flag 0x80) with no zero at all.
        stream = input.Text(headerLength);
        stream.resize(RecordHeaderSize, (flags & 0x80) ? 'x' : '\0');
        stream += input.Rest();
    }

    static const int fd = memfd_create("qvx_fuzz_stream_path", MFD_CLOEXEC);
    static const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || sink < 0 || ftruncate(fd, 0) != 0 ||
        pwrite(fd, stream.data(), stream.size(), 0) != static_cast<ssize_t>(stream.size()) ||
        lseek(fd, 0, SEEK_SET) != 0)
        std::abort();

    // Small buffers make events lie across reads (an input holds at most a few KB).
    RecordReader in(fd, 4096 + (flags & 0x1F));
    const StreamResult header = in.ReadHeader();
    if (!header.IsOk()) {
        if (header.status != StreamStatus::ShortHeader || header.bytes >= RecordHeaderSize)
            std::abort();
        return 0;
    }
    (void)HeaderWarningText(in.HeaderHasNoKnownKey(), in.HeaderHasNoTerminator(), in.ConvertsOldEvents());
    const RecordHeaderBlock passed = in.PassedOnHeader();
    if (in.ConvertsOldEvents() && passed.back() != '\0' && passed != in.HeaderBlock())
        std::abort(); // a rewritten block always ends in a zero byte

    PassRange range;
    (void)ParseRange(rangeText, (flags & 1) ? 1 : 2, range);
    const int32_t mask = ((flags >> 1) & 3) << 8 | ParseSignalList(signals, SignalListRule::LeadingDigits).lines;
    PassFilter filter(mask, range);
    RecordWriter out(sink, ReaderGonePolicy::EndsQuietly, 4096);
    out.WriteHeader(in);

    ExportFormat rows((flags & 8) ? ";" : "");
    const bool rowsOk = CompileFormat(format, (flags & 0x10) != 0, rows);
    SetSignalNameList(names, rows);
    rows.SetStartTime(in.Header().StartTime());
    Discard discard;

    const char* events = nullptr;
    std::size_t count = 0;
    std::size_t taken = 0;
    while (in.Batch(events, count) == RecordReader::Status::Event) {
        taken += count;
        if (filter.WritesUnchanged() && (flags & 0x20)) {
            for (std::size_t i = 0; i < count;) {
                const std::size_t run = filter.PassRun(events + i * sizeof(LogEvent), count - i);
                if (run > count - i)
                    std::abort();
                out.WriteEvents(events + i * sizeof(LogEvent), run);
                i += run + 1;
            }
        } else {
            for (std::size_t i = 0; i < count; ++i) {
                const LogEvent event = LogEvent::FromBytes(events + i * sizeof(LogEvent));
                if (filter.Pass(event))
                    out.WriteEvent(filter.Output(event));
            }
        }
        if (rowsOk) {
            for (std::size_t i = 0; i < count; ++i) {
                rows.SetEvent(LogEvent::FromBytes(events + i * sizeof(LogEvent)));
                WriteExportRow(discard, rows);
            }
        }
    }
    if (taken != (stream.size() - RecordHeaderSize) / sizeof(LogEvent))
        std::abort(); // every whole event, and only those
    const StreamResult end = in.EndResult();
    if (!end.IsOk() && !end.IsWarning())
        std::abort();
    (void)StreamResultText(end);
    if (!out.Finish().IsOk())
        std::abort();
    return 0;
}

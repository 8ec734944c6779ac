// The option values of the stream tools that come as free text: the range of
// -s, -t, PASS_SELECTION and PASS_TIME, and the signal names of qvx_format -s.
// Input: one byte choosing the parser, then the text.
#include "tools/filter/PassFilter.h"
#include "tools/format/CompileFormat.h"
#include "export/ExportColumns.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        qvx::app::ExportFormat rows("");
        rows.Add(std::make_unique<qvx::app::ExportObjectSignalAlteration>());
        qvx::app::SetSignalNameList(text, rows);
        qvx::common::LogEvent lines;
        lines.SetType(qvx::common::EventLineState);
        lines.SetValidState(0xFF);
        rows.SetEvent(lines);
        qvx::app::StringExportWriter out;
        qvx::app::WriteExportRow(out, rows);
        return 0;
    }
    const int32_t kind = (data[0] & 2) ? 1 : 2;
    qvx::app::PassRange range;
    const std::string note = qvx::app::ParseRange(text, kind, range);
    if (range.kind != 0 && range.kind != kind)
        std::abort();
    if (range.kind == 1 && range.fromNs >= range.toNs)
        std::abort();
    if (range.kind == 2 && !(range.from < range.to))
        std::abort();
    // The filter takes any range it is given.
    qvx::app::PassFilter filter(0x3FF, range);
    qvx::common::LogEvent event;
    (void)filter.Pass(event);
    (void)note;
    return 0;
}

// Format strings come from the command line and the configuration file: any
// text must compile or be refused, and every compiled format must write rows.
#include "tools/format/CompileFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string format(reinterpret_cast<const char*>(data), size);
    qvx::app::ExportFormat rows("");
    if (!qvx::app::CompileFormat(format, (size & 1) != 0, rows))
        return 0;
    qvx::app::StringExportWriter out;
    qvx::common::LogEvent event;
    for (int i = 0; i < 4; ++i) {
        event.SetType(static_cast<uint8_t>(i == 3 ? 6 : i));
        event.SetTimestamp(uint64_t{123456789} * (i + 1));
        event.SetData(static_cast<uint16_t>(0x141 + i));
        event.SetLogicState(static_cast<uint8_t>(0x5A + i));
        event.SetValidState(0xF0);
        rows.SetEvent(event);
        qvx::app::WriteExportRow(out, rows);
        if (out.Buffered() > 1 << 20)
            out.Flush();
    }
    return 0;
}

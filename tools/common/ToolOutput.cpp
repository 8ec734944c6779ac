#include "tools/common/ToolOutput.h"

#include "tools/common/StreamStart.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace qvx::app {

int FinishOutput(const char* tool, ExportWriter& out)
{
    if (out.Flush())
        return 0;
    if (out.Error() == EPIPE)
        return 0;
    ToolMessage(tool, std::string("cannot write the output: ") + std::strerror(out.Error()));
    return -1;
}

} // namespace qvx::app

namespace qvx::app {

int FinishRun(const char* tool, const RecordInput& in, RecordInput::Status last, ExportWriter& out)
{
    int code = FinishOutput(tool, out);
    if (last == RecordInput::Status::Partial)
        ToolMessage(tool, "warning: the input ended inside an event; that last partial event is dropped");
    if (last == RecordInput::Status::Error) {
        ToolMessage(tool, std::string("cannot read the input: ") + std::strerror(in.Error()));
        return -1;
    }
    return code;
}

} // namespace qvx::app

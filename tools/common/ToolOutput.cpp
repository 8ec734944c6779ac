/*
 * Turns the final states of writer and reader into the tool's exit code, reporting each problem
 * through ToolMessage.
 */
#include "tools/common/ToolOutput.h"

#include "tools/common/StreamStart.h"

namespace qvx::app {

int FinishRun(const char* tool, const qvx::common::RecordReader& in, const qvx::common::StreamResult& output)
{
    int code = 0;
    if (!output.IsOk()) {
        ToolMessage(tool, qvx::common::StreamResultText(output));
        code = -1;
    }
    // Checked even after a failed output, so both messages can appear. An input warning is printed
    // but leaves the code as the output set it.
    const qvx::common::StreamResult input = in.EndResult();
    if (!input.IsOk()) {
        ToolMessage(tool, qvx::common::StreamResultText(input));
        if (!input.IsWarning())
            code = -1;
    }
    return code;
}

} // namespace qvx::app

#pragma once

#include <string>
#include <vector>

namespace qvx::device {
struct DeviceDescriptor;
}

namespace qvx::app {

// The entry routine of qvx_record: 0 after success and informational exits,
// -1 on errors, 1 when the remote command channel cannot be opened.
int RecorderMain(int argc, char** argv);

// An error line on standard error, flushed at once.
void PrintError(const std::string& text);

// One line "Found <model> with S/N <serial>" per analyzer, in list order.
std::string FormatAnalyzerList(const std::vector<device::DeviceDescriptor>& analyzers);

// The arguments of the detached run: argv after the program name, without any "--background".
std::vector<std::string> BackgroundArguments(int argc, char** argv);

} // namespace qvx::app

#pragma once
// qvx_telegrams: runs a protocol template over a record file without a window and
// prints the telegrams and their boxes, or exports them as the view's export does.

#include <iosfwd>
#include <string>
#include <vector>

namespace qvx::protocol {

struct DriverOptions {
    std::string templatePath;
    std::string recordPath;
    int viewMask = 2;
    std::string filter;
    std::string exportFormat; // csv, html, latex, text; empty: print
    std::string output;
    std::vector<std::string> fields;
    int prefix = 0;
    bool includeEmpty = false;
    bool includeIncomplete = false;
};

// Parses the arguments (without the program name); false with the reason in error.
bool ParseDriverOptions(const std::vector<std::string>& args, DriverOptions& options, std::string& error);
extern const char* const kDriverUsage;

// 0 when everything worked; messages go to err.
int RunDriver(const DriverOptions& options, std::ostream& out, std::ostream& err);

} // namespace qvx::protocol

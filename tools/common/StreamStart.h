#pragma once

#include "libqvxcommon/stream/RecordReader.h"

#include <wx/string.h>

#include <cstdio>
#include <string>

namespace qvx::app {

class Arguments;

using qvx::common::RecordReader;

// The shared start of every stream tool, after its command line: reads the
// header block (a warning when it is no record header), lets the header's
// "configfile" replace the -c path of args, reads that configuration file into
// args (a -c path that names nothing to read is skipped with a warning) and
// prints the path with the verbose flag on verboseOut. Returns 0, or
// -1 after a message on standard error (input shorter than a header block, a
// read error, a configuration file that exists but cannot be read).
int ReadStreamStart(const char* tool, RecordReader& in, Arguments& args, std::FILE* verboseOut);

// A message line of a tool on standard error: "tool: text".
void ToolMessage(const char* tool, const std::string& text);

} // namespace qvx::app

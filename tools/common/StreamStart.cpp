/*
 * Carries a stream tool from its parsed command line to the point where events can be read. The
 * header comes first because it can name the configuration file, and that file is read last
 * because its keys add to the arguments. Failures and header warnings go out through ToolMessage
 * on standard error, which keeps standard output free for the tool's data.
 */
#include "tools/common/StreamStart.h"

#include "toolchain/Arguments.h"
#include "toolchain/ConfigFile.h"

#include <wx/filename.h>

namespace qvx::app {

// The text is passed as an argument, not as the format, so a percent sign in a path or option is
// printed as it stands.
void ToolMessage(const char* tool, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", tool, text.c_str());
    std::fflush(stderr);
}

int ReadStreamStart(const char* tool, RecordReader& in, Arguments& args, std::FILE* verboseOut)
{
    const qvx::common::StreamResult header = in.ReadHeader();
    if (!header.IsOk()) {
        ToolMessage(tool, qvx::common::StreamResultText(header));
        return -1;
    }
    if (in.HeaderHasNoKnownKey() || in.HeaderHasNoTerminator())
        ToolMessage(tool,
                    qvx::common::HeaderWarningText(in.HeaderHasNoKnownKey(), in.HeaderHasNoTerminator(),
                                                   in.ConvertsOldEvents()));

    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such a header entry
    // leaves the -c path in force, as does a path to a file that does not exist.
    const wxString fromHeader = wxString::FromUTF8(in.Header().ConfigFile());
    if (!fromHeader.empty() && wxFileName::FileExists(fromHeader))
        args.SetConfigPath(fromHeader);
    const wxString& configPath = args.ConfigPath();

    // Asked only after the header had its chance to replace the path, so the answer concerns the
    // final path.
    const bool haveConfigFile = args.HasConfigFileToRead();
    args.PrintWarnings();
    if (haveConfigFile) {
        std::string why;
        if (!ReadConfigFile(configPath, args, &why)) {
            ToolMessage(tool, "cannot read the configuration file " + configPath.ToStdString(wxConvUTF8) + ": " + why);
            return -1;
        }
        // A second call, because applying the keys of the file can add new warnings.
        args.PrintWarnings();
        // Tested after the file is read, since a key such as VERBOSE in qvx_format can switch the
        // flag on.
        if (args.IsVerbose() && verboseOut) {
            std::fprintf(verboseOut, "%s\n", configPath.ToStdString(wxConvUTF8).c_str());
            std::fflush(verboseOut);
        }
    }
    return 0;
}

} // namespace qvx::app

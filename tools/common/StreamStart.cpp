#include "tools/common/StreamStart.h"

#include "libqvxcommon/core/KeyValueText.h"
#include "libqvxcommon/core/RecordHeader.h"
#include "recorder/toolchain/Arguments.h"
#include "recorder/toolchain/ConfigFile.h"

#include <wx/filename.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace qvx::app {

namespace {

std::string BlockText(const HeaderBlock& block)
{
    const char* end = static_cast<const char*>(std::memchr(block.data(), '\0', block.size()));
    return std::string(block.data(), end ? static_cast<std::size_t>(end - block.data()) : block.size());
}

void TakeHeaderValues(const HeaderBlock& block, StreamStart& start)
{
    qvx::common::RecordHeader header;
    header.Read(block.data(), block.size()); // a block that does not parse leaves the defaults
    start.analyzer = static_cast<uint32_t>(header.Analyzer());
    start.bitRate = static_cast<uint32_t>(header.Bitrate());
    start.dataLength = static_cast<uint32_t>(header.DataLength());
    start.parity = static_cast<uint32_t>(header.Parity());
    start.busWiring = static_cast<uint32_t>(header.BusWiring());
    start.startTime = header.StartTime();
    start.convertOldEvents = header.HighRes() != 1;
}

} // namespace

void ToolMessage(const char* tool, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", tool, text.c_str());
    std::fflush(stderr);
}

int ReadStreamStart(const char* tool, RecordInput& in, Arguments& args, std::FILE* verboseOut, StreamStart& start)
{
    std::size_t got = in.ReadBlock(start.block.data(), start.block.size());
    if (got < start.block.size()) {
        ToolMessage(tool,
                    "the input ended after " + std::to_string(got) + " bytes, inside the 3072-byte record header");
        return -1;
    }
    TakeHeaderValues(start.block, start);

    qvx::common::KeyValueText keys("\n", ':');
    keys.Parse(BlockText(start.block));
    wxString fromHeader = wxString::FromUTF8(keys.Get("configfile"));
    if (!fromHeader.empty() && wxFileName::FileExists(fromHeader))
        args.SetConfigPath(fromHeader);
    const wxString& configPath = args.ConfigPath();

    if (!configPath.empty() && wxFileName::FileExists(configPath)) {
        std::string why;
        if (!ReadConfigFile(configPath, args, &why)) {
            ToolMessage(tool, "cannot read the configuration file " + configPath.ToStdString(wxConvUTF8) + ": " + why);
            return -1;
        }
        if (args.IsVerbose() && verboseOut) {
            std::fprintf(verboseOut, "%s\n", configPath.ToStdString(wxConvUTF8).c_str());
            std::fflush(verboseOut);
        }
    }
    return 0;
}

HeaderBlock PassedOnHeader(const StreamStart& start)
{
    if (!start.convertOldEvents)
        return start.block;
    std::string text = BlockText(start.block);
    std::string out;
    bool replaced = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        std::size_t next = eol == std::string::npos ? text.size() : eol + 1;
        std::string line = text.substr(pos, next - pos);
        if (line.rfind("highres:", 0) == 0) {
            bool crlf = line.size() >= 2 && line[line.size() - 2] == '\r';
            bool lf = !line.empty() && line.back() == '\n';
            line = std::string("highres:1") + (crlf ? "\r\n" : lf ? "\n" : "");
            replaced = true;
        }
        out += line;
        pos = next;
    }
    if (!replaced) {
        if (!out.empty() && out.back() != '\n')
            out += '\n';
        out += "highres:1\n";
    }
    // A text without room for the change (the block's last byte stays zero) stays as read.
    HeaderBlock block{};
    if (!qvx::common::PadHeaderText(out, block))
        return start.block;
    return block;
}

} // namespace qvx::app

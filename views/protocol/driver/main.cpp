// qvx_telegrams: a protocol template over a record file, without a window.
#include "viewer/lua/LuaDebugOutput.h"
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/driver/TelegramDriver.h"

#include <wx/init.h>

#include <iostream>

int main(int argc, char** argv)
{
    wxInitializer wx;
    // The templates' debug lines go to standard error, beside the driver's messages.
    static qvx::app::StderrDebugSink debugSink;
    qvx::app::LuaSetDebugSink(&debugSink);
    qvx::protocol::SetTemplateDebugOpener(qvx::app::LuaOpenDebug);
    std::vector<std::string> args(argv + 1, argv + argc);
    qvx::protocol::DriverOptions options;
    std::string error;
    if (!qvx::protocol::ParseDriverOptions(args, options, error)) {
        std::cerr << "qvx_telegrams: " << error << "\n" << qvx::protocol::kDriverUsage;
        return 2;
    }
    return qvx::protocol::RunDriver(options, std::cout, std::cerr);
}

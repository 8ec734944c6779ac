// qvx_telegrams: a protocol template over a record file, without a window.
#include "views/protocol/core/LuaProtocolModules.h"
#include "views/protocol/driver/TelegramDriver.h"

#include <wx/init.h>

#include <iostream>

int main(int argc, char** argv)
{
    wxInitializer wx;
    std::vector<std::string> args(argv + 1, argv + argc);
    qvx::protocol::DriverOptions options;
    std::string error;
    if (!qvx::protocol::ParseDriverOptions(args, options, error)) {
        std::cerr << "qvx_telegrams: " << error << "\n" << qvx::protocol::kDriverUsage;
        return 2;
    }
    return qvx::protocol::RunDriver(options, std::cout, std::cerr);
}

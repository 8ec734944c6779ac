// qvx_serv: the analyzer server.
#include "server/core/StartupOptions.h"
#include "server/gui/MyApp.h"

#include <cstdio>
#include <cstdlib>

wxIMPLEMENT_APP_NO_MAIN(qvx::server::MyApp);

int main(int argc, char** argv)
{
    // Help and a bad option are answered before the toolkit starts, as by
    // every console tool: they need no display.
    const qvx::server::ParsedCommandLine parsed = qvx::server::ParseCommandLine(
        argc, argv, qvx::server::ReadDebugLevel(std::getenv("QVX_DEBUG_LEVEL")));
    if (!parsed.run) {
        std::fputs(parsed.message.c_str(), parsed.exitCode == 0 ? stdout : stderr);
        return parsed.exitCode;
    }
    const int status = wxEntry(argc, argv);
    // wxEntry gives -1 whenever the start-up ends without a window; the
    // application knows whether that was help, a cancel or an error.
    return status == -1 || status == 0 ? qvx::server::MyApp::ExitStatus() : status;
}

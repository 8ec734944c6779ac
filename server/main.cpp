// qvx_serv: the analyzer server.
#include "server/gui/MyApp.h"

wxIMPLEMENT_APP_NO_MAIN(qvx::server::MyApp);

int main(int argc, char** argv)
{
    const int status = wxEntry(argc, argv);
    // wxEntry gives -1 whenever the start-up ends without a window; the
    // application knows whether that was help, a cancel or an error.
    return status == -1 || status == 0 ? qvx::server::MyApp::ExitStatus() : status;
}

// main() of every GUI test program: a wxApp in process, an active event loop,
// then the GoogleTest tests inside it (those of the files its CTest entry
// names, when the program holds several files' tests).

#include "libqvxcommon/testing/TestSourceFilter.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/debug.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdio>

namespace {

class GuiTestApp : public wxApp {
public:
    bool OnInit() override
    {
        // Toolkit log messages must not open boxes that nobody closes.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        // Nor may a failed toolkit assertion: its box would hold the test
        // until CTest's timeout. It fails the running test instead; a test
        // that expects assertions sets a handler of its own.
        wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                              const wxString& msg) {
            ADD_FAILURE_AT(file.utf8_str().data(), line)
                << "toolkit assertion \"" << cond.utf8_str().data() << "\" failed in " << func.utf8_str().data()
                << "(): " << msg.utf8_str().data();
        });
        return true;
    }

    int OnRun() override
    {
        // Tests run inside an active loop so that Yield, CallAfter and modal loops work.
        wxEventLoopGuarantor loop;
        result_ = RUN_ALL_TESTS();
        return result_;
    }

    int result_ = 1;
};

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!qvx::testsupport::SelectTestsOfSources()) {
        return 1;
    }
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "cannot start the toolkit (no display? run under xvfb-run -a)\n");
        return 2;
    }
    int result = 2;
    if (wxTheApp->CallOnInit()) {
        result = wxTheApp->OnRun();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}

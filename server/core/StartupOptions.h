#pragma once

#include <cstdint>
#include <string>

namespace qvx::server {

// The start-up options that the application hands to its main window.
struct StartupOptions {
    std::string programFolder;
    bool autostart = false;
    int debugLevel = 0;
    bool debugMenu = false;
    bool startEmpty = false;
    bool highResolution = true;
    int fifoSize = 10000000;
    bool ignoreUnsavedData = false;
    // The close saves nothing: no record, no session.
    bool exitWithoutSaving = false;
    // -l as given: 0 system, 1 English, 2 German. A 1 or 2 is passed on to every
    // program the server starts, so that all windows speak one language.
    int language = 0;
    bool germanTexts = false; // the language the server's own windows use
    std::int64_t maxUsedMemory = 0; // bytes; 0: no limit
    int socketPort = -1; // -1: none given
    std::string tempFolder;
    bool tempFolderChosen = false; // -T, TMP or TEMP named it: see ChooseTempFolder
    std::string workFolder;
};

// What only the start-up itself uses.
struct LaunchOptions {
    std::string serialNumber; // -n: the analyzer to use; empty: any
    int transferDelay = 0; // -r, milliseconds between firmware blocks
    std::string firmwareFile; // -f
    bool forceFirmware = false; // -i
    std::string offlineModel; // -o
    bool verbose = false; // the detection log
    std::string fileParameter; // the project or record file to open
    std::string tempFolderOption; // -T as given
};

struct ParsedCommandLine {
    bool run = false; // false: end at once with exitCode, after printing message
    int exitCode = 0;
    std::string message; // the usage text and the error, for standard error
    StartupOptions options;
    LaunchOptions launch;
};

// Reads the command line ("qvx_serv [options] [project file]"). Help prints
// the usage and ends with 0; an unknown option, a bad value, a second file, a
// firmware transfer delay outside 0..100 or a negative memory limit end with 1.
// The firmware option is listed only for a debug level above 0.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv, int debugLevel);

// Whether a close (or a restart for another model) writes the session over
// the default project. Not with --exit-without-saving, and not after -e: an
// empty session never loaded the default project and must not replace the
// user's saved views and settings with its own (the menu command "Save as
// default project" still writes it).
bool ClosingSavesSession(const StartupOptions& options);

// "QVX_DEBUG_LEVEL": its decimal value when the whole text is a number above 0, else 0.
int ReadDebugLevel(const char* text);

} // namespace qvx::server

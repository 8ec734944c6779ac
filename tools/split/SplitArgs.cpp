/*
 * Fills the public fields of split::Args from two sources. ParseCommandLine takes the parsed
 * options one after another, and ApplyConfigKey takes one configuration key with its value per
 * call. Both write the same fields, so whichever runs later wins. Numbers are range-checked while
 * still in a wider type and only then narrowed to int32_t; a refused value leaves its field as it
 * was.
 */
#include "tools/split/SplitArgs.h"

#include "libqvxcommon/core/NumberText.h"
#include "toolchain/ConfigFile.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace qvx::app::split {

namespace {

// The short and long names here are the strings ParseCommandLine looks up, so a renamed option
// must change in both places. The wxCMD_LINE_NONE entry ends the table.
const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_OPTION, "a", "suffix-length", "use suffixes of length num, default is 2", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "c", "config-file", "use the given config file", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "d", "numeric-suffix", "use numeric suffixes instead of alphabetic", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "D", "date-time-suffix", "use date/time as suffix like YYYYMMDD_HHhMMmSSs", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_OPTION, nullptr, "dir", "use dir for output files", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, "h", "help", "displays help", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, "k", "keep-max-files", "only keep the last N recorded/split files, default is keep all",
     wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "n", "number", "put num events (each 24 byte) per output file", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "t", "split-time", "split record in a new file each num seconds", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_SWITCH, "v", "verbose", "verbose output", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, "V", "version", "show program version", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "prefix", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

// Creating files in a folder needs both write and search permission, hence W_OK and X_OK. An empty
// path fails in stat, so a folder that passes has at least one character.
bool IsWritableFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

} // namespace

bool Args::ParseCommandLine()
{
    // When the parser stops the run, only a version request counts as success, and the fields keep
    // what they held.
    if (!RunParser(kOptions, wxS("qvx_split [options] [prefix]")))
        return IsVersion();
    long value = 0;
    if (FoundNumber("a", value)) {
        if (!WithinRange("a", value, 0, 8))
            return false;
        suffixLength = static_cast<int32_t>(value);
    }
    // Unlike the numeric options, an absent switch still stores false here. Both switches may be
    // set; main then lets date/time win.
    dateTimeSuffix = Found("D");
    numericSuffix = Found("d");
    wxString dir;
    if (FoundText("dir", dir)) {
        std::string folder = dir.ToStdString(wxConvUTF8);
        if (!IsWritableFolder(folder)) {
            std::fprintf(stderr, "qvx_split: the folder \"%s\" does not exist or is not writable\n", folder.c_str());
            return false;
        }
        // SplitFiles puts the name directly behind this text, so "out" becomes "out/" while "out/"
        // stays as it is.
        outputFolder = folder.back() == '/' ? folder : folder + "/";
    }
    if (FoundNumber("k", value)) {
        if (!WithinRange("k", value, 1, 2147483647))
            return false;
        keepMaxFiles = static_cast<int32_t>(value);
    }
    // A count or time of 0 would close every file before its first event.
    if (FoundNumber("n", value)) {
        if (!WithinRange("n", value, 1, kMaxEventsPerFile))
            return false;
        number = static_cast<int32_t>(value);
    }
    // The upper limit equals kNoTimeSplit, so -t 2147483647 makes main split by count.
    if (FoundNumber("t", value)) {
        if (!WithinRange("t", value, 1, 2147483647))
            return false;
        splitTime = static_cast<int32_t>(value);
    }
    if (ParameterCount() == 1) {
        // prefixGiven tells a typed "x" from the default "x", which main drops for date/time
        // names.
        prefix = Parameter(0).ToStdString(wxConvUTF8);
        prefixGiven = true;
    }
    return true;
}

// Returns true only when the key was known and its value taken. A number out of range also leaves
// a text in configError, on which main ends the run.
bool Args::ApplyConfigKey(const wxString& key, const wxString& value)
{
    if (key == wxS("DATETIME_SUFFIX")) {
        dateTimeSuffix = ConfigYes(key, value);
        return true;
    }
    if (key == wxS("NUMERIC_SUFFIX")) {
        numericSuffix = ConfigYes(key, value);
        return true;
    }
    if (key == wxS("PREFIX")) {
        prefix = value.ToStdString(wxConvUTF8);
        prefixGiven = true;
        return true;
    }
    if (key == wxS("SPLIT_NUMBER") || key == wxS("SPLIT_TIME")) {
        const auto parsed = common::ParseDecimal(value.utf8_string(), common::kOptionDecimal);
        if (!parsed)
            return false;
        const std::int64_t n = *parsed;
        // Compared as 64 bits before the cast: 3000000000 is refused here instead of turning into
        // a negative int32_t.
        if (n <= 0 || n > 2147483647) {
            configError = key.ToStdString() + "=" + value.ToStdString(wxConvUTF8) +
                " is refused: it must be a number of at least 1";
            return false;
        }
        (key == wxS("SPLIT_NUMBER") ? number : splitTime) = static_cast<int32_t>(n);
        return true;
    }
    return false;
}

} // namespace qvx::app::split

/*
 * Checks the steps that lead to opening the manual: the file for a model and language, the cleaned
 * destination, the choice of a reader, and the argument list built from its command. Commands come
 * in two spellings: ViewerCommand works with %f and %d, while the globals document and
 * BuildManualCommand use {FILE} and {DEST}, and ToGlobalsPlaceholders turns the first into the
 * second. Detection depends on PATH and the desktop variable, so those tests set them for
 * themselves.
 */
#include "server/core/ManualLaunch.h"

#include "libqvxcommon/files/UserDataFolders.h"
#include "libqvxcommon/testing/EnvironmentGuard.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace qvx::server;
using Argv = std::vector<std::string>;

TEST(ManualFile, ModelAndLanguageNameTheFile)
{
    // The folder may end with a slash or not. Language 2 gives the German file, 0 and 1 the
    // English one, and model 7 gets the same file as model 3.
    EXPECT_EQ(ManualFilePath("/opt/qvx/share", 1, 2), "/opt/qvx/share/manual/qvx-rs485-de.pdf");
    EXPECT_EQ(ManualFilePath("/d/", 0, 1), "/d/manual/qvx-rs232-en.pdf");
    EXPECT_EQ(ManualFilePath("/d", 2, 0), "/d/manual/qvx-rs232-plus-en.pdf");
    EXPECT_EQ(ManualFilePath("/d", 3, 2), "/d/manual/qvx-rs485-plus-de.pdf");
    EXPECT_EQ(ManualFilePath("/d", 7, 1), "/d/manual/qvx-rs485-plus-en.pdf");
}

TEST(ManualDestination, QuotesAroundAreRemovedAndUnsafeTopicsRefused)
{
    struct Case {
        std::string in;
        bool ok;
        std::string out;
    };
    // One surrounding pair of quotes is removed before the checks, and an empty rest becomes
    // "Control Program". In "a" "b" the inner quotes remain after that, so it is refused. The
    // limit of 200 also counts after the removal: 200 letters in quotes pass although the input
    // has 202.
    const std::vector<Case> cases = {
        {"\"Control Program - Protocol scan\"", true, "Control Program - Protocol scan"},
        {"Regions", true, "Regions"},
        {"\"\"", true, "Control Program"},
        {"", true, "Control Program"},
        {"\"Über Bereiche\"", true, "Über Bereiche"},
        {"a\"b", false, ""},
        {"\"a\" \"b\"", false, ""},
        {"it's", false, ""},
        {"line\nbreak", false, ""},
        {"tab\there", false, ""},
        {std::string(200, 'x'), true, std::string(200, 'x')},
        {std::string(201, 'x'), false, ""},
        {"\"" + std::string(200, 'x') + "\"", true, std::string(200, 'x')},
    };
    for (const Case& c : cases) {
        const ManualDestination d = CleanManualDestination(c.in);
        EXPECT_EQ(d.ok, c.ok) << c.in;
        // The text is compared only for accepted input; for a refused one just the flag counts.
        if (c.ok) {
            EXPECT_EQ(d.text, c.out) << c.in;
        }
    }
    // 200 characters of two bytes each are still 200 characters.
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "ä";
    EXPECT_TRUE(CleanManualDestination(umlauts).ok);
    EXPECT_FALSE(CleanManualDestination(umlauts + "ä").ok);
}

TEST(ManualCommand, SplitFirstThenFilledInsideEachWordNeverRescanned)
{
    struct Case {
        std::string templ;
        std::string file;
        std::string dest;
        Argv argv;
    };
    // The template is split at spaces before anything is filled in, so a path such as "/m/qvx
    // rs.pdf" stays one argument without quoting. A placeholder may appear twice in a word, and a
    // blank template gives an empty list, not a list with one empty word.
    const std::vector<Case> cases = {
        {"xdg-open {FILE}", "/m/qvx rs.pdf", "Start", {"xdg-open", "/m/qvx rs.pdf"}},
        {"okular --unique {FILE}#{DEST}", "manual.pdf", "Start", {"okular", "--unique", "manual.pdf#Start"}},
        {"evince --named-dest={DEST} {FILE}",
         "/m.pdf",
         "Control Program - Protocol scan",
         {"evince", "--named-dest=Control Program - Protocol scan", "/m.pdf"}},
        // Text put in is not searched again: a destination holding "{FILE}" stays as it is.
        {"reader {DEST} {FILE}", "/m.pdf", "{FILE}", {"reader", "{FILE}", "/m.pdf"}},
        {"reader {FILE}", "/{DEST}.pdf", "x", {"reader", "/{DEST}.pdf"}},
        {"  reader   {FILE}{FILE}  ", "a", "", {"reader", "aa"}},
        {"", "/m.pdf", "x", {}},
        {"   ", "/m.pdf", "x", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildManualCommand(c.templ, c.file, c.dest), c.argv) << c.templ;
}

TEST(ViewerCommand, AnEmptyCommandTakesTheDefaultAndTheDesktopChoosesTheReader)
{
    EXPECT_EQ(ViewerCommand("", "").GetCommand(), "");
    EXPECT_EQ(ViewerCommand("", "xdg-open %f").GetCommand(), "xdg-open %f");
    ViewerCommand command("a %f", "b %f");
    EXPECT_EQ(command.GetCommand(), "a %f");
    // Set replaces the command and the default together. The empty command then falls back to the
    // new default, not to the earlier "b %f".
    command.Set("", "c %f");
    EXPECT_EQ(command.GetCommand(), "c %f");
    EXPECT_EQ(command.GetDefault(), "c %f");

    const ViewerCommand reader({}, "xdg-open %f");
    struct Case {
        int desktop;
        int flags;
        const char* command;
    };
    // The flags are bits and may be combined. KDE takes Okular even if Evince is there too, but
    // does not take Evince alone; the other desktops take Evince and never Okular. Whatever does
    // not match gets the default, which has no %d and so opens the manual without a destination.
    const std::vector<Case> cases = {
        {kDesktopKde, kReaderOkular, "okular --unique %f#%d"},
        {kDesktopKde, kReaderOkular | kReaderEvinceNamedDest, "okular --unique %f#%d"},
        {kDesktopKde, kReaderEvinceNamedDest, "xdg-open %f"},
        {kDesktopGnome, kReaderEvinceNamedDest, "evince --named-dest=%d %f"},
        {kDesktopUnknown, kReaderEvinceNamedDest | kReaderOkular, "evince --named-dest=%d %f"},
        {kDesktopGnome, kReaderOkular, "xdg-open %f"},
        {kDesktopUnity, 0, "xdg-open %f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reader.SelectPdfViewerCommand(c.desktop, c.flags), c.command) << c.desktop << " " << c.flags;
    EXPECT_EQ(ToGlobalsPlaceholders("okular --unique %f#%d"), "okular --unique {FILE}#{DEST}");
}

TEST(DetectDesktop, TheCurrentDesktopAloneCountsWhenSet)
{
    struct Case {
        const char* current;
        const char* dataDir;
        int desktop;
    };
    // The desktop name may stand within a longer value, as in "ubuntu:GNOME". A value that is set
    // but not recognised gives unknown even if the data folder names GNOME; the folder is looked
    // at only when the first value is null.
    const std::vector<Case> cases = {
        {"KDE", nullptr, kDesktopKde},
        {"ubuntu:GNOME", nullptr, kDesktopGnome},
        {"Unity", "/usr/share/kde", kDesktopUnity},
        {"X-Cinnamon", "/usr/share/gnome", kDesktopUnknown},
        {nullptr, "/usr/share/gdm", kDesktopGnome},
        {nullptr, "/usr/share/KDE", kDesktopKde},
        {nullptr, "/usr/share", kDesktopUnknown},
        {nullptr, nullptr, kDesktopUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectDesktop(c.current, c.dataDir), c.desktop)
            << (c.current ? c.current : "-") << " " << (c.dataDir ? c.dataDir : "-");
}

namespace {

void WriteScript(const std::filesystem::path& path, const std::string& body)
{
    // The stream is a temporary and closes at the end of this statement, so the script is
    // completely written before it is made executable.
    std::ofstream(path) << "#!/bin/sh\n" << body;
    chmod(path.c_str(), 0755);
}

} // namespace

TEST(DetectPdfViewers, ReadersAlongThePathAndEvinceOnlyWithNamedDestinations)
{
    qvx::testsupport::TempFolder folder;
    const auto bin = std::filesystem::path(folder.Path()) / "bin";
    std::filesystem::create_directories(bin);
    // With only this folder on the PATH, readers installed on the machine cannot change the
    // result. The scripts still run, since they name /bin/sh in full and echo is built into the
    // shell.
    qvx::testsupport::EnvironmentGuard path("PATH", bin.c_str());
    EXPECT_EQ(DetectPdfViewers(), 0);

    // This script offers --named-dest and the next one does not. Evince is on the PATH both times,
    // so its presence alone is not enough to set the flag.
    WriteScript(bin / "evince", "echo '  --page-label=PAGE'\necho '  --named-dest=DEST   Named destination'\n");
    EXPECT_EQ(DetectPdfViewers(), kReaderEvinceNamedDest);
    WriteScript(bin / "evince", "echo '  --page-label=PAGE'\n");
    EXPECT_EQ(DetectPdfViewers(), 0);
    // A folder of that name is no reader.
    std::filesystem::create_directories(bin / "okular");
    // Folders usually have execute permission too, so that permission alone does not tell a
    // program from a folder.
    EXPECT_EQ(DetectPdfViewers(), 0);
    std::filesystem::remove(bin / "okular");
    // Okular counts without printing anything, unlike Evince. The Evince left in the folder is the
    // one without named destinations, so only the Okular flag is set.
    WriteScript(bin / "okular", "");
    EXPECT_EQ(DetectPdfViewers(), kReaderOkular);

    qvx::testsupport::EnvironmentGuard desktop("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_EQ(DetectLinuxPdfViewerCommand(), "okular --unique {FILE}#{DEST}");
    // What remains is KDE with an Evince that lacks named destinations, so the general xdg-open
    // command is chosen.
    std::filesystem::remove(bin / "okular");
    EXPECT_EQ(DetectLinuxPdfViewerCommand(), "xdg-open {FILE}");
}

TEST(ReadLinuxPdfViewerCommand, TheKeyTheGlobalsDocumentIsWrittenWith)
{
    qvx::testsupport::TempFolder folder;
    const std::string path = folder.Path() + "/globals.qvxprj";
    // The file is written by the library's own function and read back by the server's, so the test
    // fails if the two stop agreeing on the key.
    ASSERT_TRUE(qvx::common::WriteGlobalsFile(wxString::FromUTF8(path), "evince --named-dest={DEST} {FILE}"));
    EXPECT_EQ(ReadLinuxPdfViewerCommand(path), "evince --named-dest={DEST} {FILE}");
    // A missing file reads as an empty command, the value for which ViewerCommand uses its
    // default.
    EXPECT_EQ(ReadLinuxPdfViewerCommand(folder.Path() + "/none.qvxprj"), "");
}

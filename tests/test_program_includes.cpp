// No program folder includes from another program's folder: what two programs
// share lives in a library below both. The rule over a table of cases, the
// scan over a small tree of its own, and the scan over this source tree.
#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "tests/ProgramIncludes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace qvx::tree {
namespace {

namespace fs = std::filesystem;
using qvx::testsupport::TempFolder;
using qvx::testsupport::WriteFile;

const std::vector<std::string> kPrograms = {"editor", "ledtest",    "recorder",    "server",         "switch",
                                            "tools",  "views/data", "views/event", "views/protocol", "views/signal"};

TEST(ProgramIncludes, AProgramReachesOnlyIntoItselfAndTheLibraries)
{
    struct Case {
        const char* from;
        const char* to;
        bool allowed;
    };
    const Case cases[] = {
        {"tools/format/CompileFormat.h", "export/ExportFormat.h", true},
        {"tools/format/CompileFormat.h", "libqvxcommon/core/LogEvent.h", true},
        {"tools/format/CompileFormat.h", "tools/common/ToolMain.h", true},
        {"tools/format/CompileFormat.h", "views/event/core/CsvExport.h", false},
        {"tools/common/ToolMain.h", "recorder/toolchain/Arguments.h", false},
        {"switch/gui/AppFrame.cpp", "views/event/outbar/wxOutBar.h", false},
        {"views/data/bench/bench_jobs.cpp", "tools/bench/RecordMix.h", false},
        {"views/signal/gui/Canvas.cpp", "views/event/core/EventCells.h", false},
        {"views/signal/gui/Canvas.cpp", "views/signal/core/Picture.h", true},
        {"views/signal/fuzz/fuzz_picture.cpp", "views/data/core/CellText.h", false},
        // An end-to-end test may use the model of the program it checks.
        {"server/tests/gui/test_qvx_serv_switch.cpp", "switch/model/DefaultCircuit.h", true},
        {"server/tests/gui/test_qvx_serv_switch.cpp", "switch/gui/AppFrame.h", false},
        {"server/gui/MyFrame.cpp", "switch/model/DefaultCircuit.h", false},
        {"tools/tests/test_chain.cpp", "recorder/tests/Scenarios.h", false},
        // A library outside the program folders is no program's.
        {"viewer/frame/gui/SettingsBookDialog.h", "server/settings/gui/SettingsBook.h", true},
        // A folder whose name only begins like a program's is another folder.
        {"toolsmith/a.h", "views/event/b.h", true},
        {"views/eventful/a.h", "views/event/b.h", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MayInclude(c.from, c.to, kPrograms), c.allowed) << c.from << " -> " << c.to;
}

TEST(ProgramIncludes, TheIncludeLinesAreReadInEachSpelling)
{
    const std::string text = "#include \"a/b.h\"\n"
                             "  #  include   <c/d.h>\r\n"
                             "#\tinclude\t\"e.h\" // why\n"
                             "// #include \"commented.h\" is no include\n"
                             "#include_next <skipped.h>\n"
                             "#define INCLUDE \"x.h\"\n"
                             "#include \"unclosed.h\n"
                             "#include MACRO_NAME\n";
    EXPECT_EQ(IncludesOf(text), (std::vector<std::string>{"a/b.h", "c/d.h", "e.h"}));
}

// A small tree: the scan finds the includes that cross from one program's
// folder into another's, by a root path, by a path beside the file and in
// benchmarks and fuzz targets, and leaves build trees and libraries alone.
TEST(ProgramIncludes, TheScanFindsEveryCrossingIncludeOfATree)
{
    TempFolder folder;
    const fs::path root = folder.Path();
    auto write = [&](const std::string& path, const std::string& text) {
        fs::create_directories((root / path).parent_path());
        WriteFile((root / path).string(), text);
    };
    write("views/event/outbar/wxOutBar.h", "#pragma once\n");
    write("views/event/core/Cells.h", "#include \"views/event/outbar/wxOutBar.h\"\n");
    write("tools/bench/RecordMix.h", "#pragma once\n");
    write("libqvxcommon/core/LogEvent.h", "#include \"tools/bench/RecordMix.h\"\n");
    write("switch/gui/AppFrame.cpp", "#include <vector>\n#include \"views/event/outbar/wxOutBar.h\"\n");
    write("switch/model/Circuit.h", "#pragma once\n");
    write("views/signal/bench/bench_picture.cpp", "#include \"../../../tools/bench/RecordMix.h\"\n");
    write("views/data/fuzz/fuzz_cells.cpp", "\n\n#include <tools/bench/RecordMix.h>\n");
    write("server/tests/test_switch.cpp", "#include \"switch/model/Circuit.h\"\n");
    write("build/test/views/data/generated.cpp", "#include \"tools/bench/RecordMix.h\"\n");
    write("tools/notes.txt", "#include \"switch/model/Circuit.h\"\n");

    const auto found = CrossIncludes(root);
    std::ostringstream text;
    for (const auto& include : found)
        text << include.file << ":" << include.line << " " << include.included << "\n";
    EXPECT_EQ(text.str(),
              "switch/gui/AppFrame.cpp:2 views/event/outbar/wxOutBar.h\n"
              "views/data/fuzz/fuzz_cells.cpp:3 tools/bench/RecordMix.h\n"
              "views/signal/bench/bench_picture.cpp:1 tools/bench/RecordMix.h\n");
}

TEST(ProgramIncludes, NoProgramFolderOfThisTreeIncludesFromAnother)
{
    const fs::path root = fs::path(qvx::testsupport::SourceFolder());
    ASSERT_TRUE(fs::is_directory(root / "views")) << root;
    ASSERT_GE(ProgramFolders(root).size(), 10u) << "server, recorder, tools, switch, editor, ledtest and the views";
    std::ostringstream text;
    for (const auto& include : CrossIncludes(root))
        text << include.file << ":" << include.line << " includes " << include.included << "\n";
    EXPECT_EQ(text.str(), "") << "move what two programs share into a library below both";
}

} // namespace
} // namespace qvx::tree

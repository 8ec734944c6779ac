// Circuit files on disk: UTF-8 written through a temporary file, CRLF and Windows-1252
// files of older versions read back.
#include "switch/model/CircuitFile.h"
#include "switch/model/DefaultCircuit.h"
#include "switch/model/tests/ModelTestSupport.h"

#include "libqvxcommon/testing/TempFolder.h"

namespace qvx::app::sw::test {
namespace {

using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;

// Each test gets its own fixture object and with it a folder of its own, so files of one test
// cannot be seen by another.
class CircuitFileTest : public ModelTest {
protected:
    TempFolder folder;
};

TEST_F(CircuitFileTest, WrittenCircuitReadsBack)
{
    Circuit circuit;
    AddStandardHandlers(circuit);
    // The literal is split after \x9F because the following "e" would otherwise be read as another
    // hex digit of the escape. The comma in the text is not escaped here, so later checks compare
    // with the circuit's own output.
    ASSERT_TRUE(circuit.LoadFromText(std::string(kDefaultCircuitText) +
                                     "TEXT,P30,0,0,0,0,0,0,Stra\xC3\x9F"
                                     "e, Nr. 5\n"));
    const std::string path = folder.File("circuit.qvxdrw");
    std::string error;
    ASSERT_TRUE(WriteCircuitFile(path, circuit.GetCircuitText(), error)) << error;
    // Compares the bytes on disk, so a line feed turned into CRLF while writing would show.
    EXPECT_EQ(ReadFile(path), circuit.GetCircuitText());

    const CircuitFileText read = ReadCircuitFile(path);
    ASSERT_TRUE(read.ok) << read.error;
    Circuit again;
    AddStandardHandlers(again);
    EXPECT_TRUE(again.LoadFromText(read.text));
    EXPECT_EQ(again.GetCircuitText(), circuit.GetCircuitText());
}

TEST_F(CircuitFileTest, OlderFilesReadWithTheirLineEndsAndCodePage)
{
    std::string crlf;
    for (char c : kDefaultCircuitText)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // A lone \xE4 before a carriage return is not valid UTF-8, so the text has to be read as
    // Windows-1252, where it is "ä", or \xC3\xA4 in UTF-8.
    const CircuitFileText read = ReadCircuitFile(folder.Write("old.qvxdrw", "TEXT,P30,0,0,0,0,0,0,\xE4\r\n" + crlf));
    ASSERT_TRUE(read.ok) << read.error;
    Circuit circuit;
    AddStandardHandlers(circuit);
    EXPECT_TRUE(circuit.LoadFromText(read.text)) << circuit.GetStatusMessage();
    EXPECT_EQ(circuit.GetCircuitText(), "TEXT,P30,0,0,0,0,0,0,\xC3\xA4\n" + std::string(kDefaultCircuitText));
}

TEST_F(CircuitFileTest, FailuresSayWhy)
{
    EXPECT_FALSE(ReadCircuitFile(folder.File("missing.qvxdrw")).ok);
    // A path that exists but names a folder must fail with a reason too, not read as an empty
    // circuit.
    const CircuitFileText folderRead = ReadCircuitFile(folder.Path());
    EXPECT_FALSE(folderRead.ok);
    EXPECT_NE(folderRead.error, "");

    std::string error;
    // The parent folders do not exist, and the writer is expected to report that.
    EXPECT_FALSE(WriteCircuitFile(folder.File("no/such/folder/c.qvxdrw"), "NODE,P1,0,0,2\n", error));
    EXPECT_NE(error, "");
}

} // namespace
} // namespace qvx::app::sw::test

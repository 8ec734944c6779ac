/*
 * Returns folder paths from macros, which the build must define when it compiles this source.
 */
#include "libqvxcommon/testing/TreeFolders.h"

namespace qvx::testsupport {

std::string ProgramFolder()
{
    return QVX_BIN_DIR;
}

std::string TestOutputFolder()
{
    return QVX_TEST_OUTPUT_DIR;
}

std::string SourceFolder()
{
    return QVX_SOURCE_DIR;
}

std::string SourceDataFolder()
{
    return QVX_SOURCE_DATA_DIR;
}

} // namespace qvx::testsupport

// Prints the data folder the way every program finds it, for the test that
// runs it from a build tree and from an install layout.
#include "libqvxcommon/files/FilePaths.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", qvx::common::GetInstalledDataFolder().utf8_string().c_str());
    return 0;
}

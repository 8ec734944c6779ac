#pragma once
// The folders of the tree that tests and benchmarks read from or write into.
// They are compiled into TreeFolders.cpp alone: a path on the command line of
// every test compile would keep the compiler cache from serving those
// compiles to another clone of the tree.

#include <string>

namespace qvx::testsupport {

// The build tree's program folder, where every program of the tree lands.
std::string ProgramFolder();
// The build tree's test output folder (screenshots, sandboxes, temporary folders).
std::string TestOutputFolder();
// The source tree's root.
std::string SourceFolder();
// The source tree's data folder (default projects, templates, examples).
std::string SourceDataFolder();

} // namespace qvx::testsupport

#pragma once

namespace qvx::testsupport {

// A test program can hold the tests of several source files (the headless
// tests of one folder are linked into one program, which saves a compile and
// a link per file). Each file still runs as a CTest test of its own: its entry
// names the file in QVX_TEST_SOURCES ("test_a.cpp,test_b.cpp"), and this picks
// the tests that those files define as the run's filter.
//
// Called after InitGoogleTest. Without the variable, or with a filter given on
// the command line (a developer's choice wins), it changes nothing. Returns
// false, after saying why, when the named files hold no test of this program:
// a run of nothing must not pass.
bool SelectTestsOfSources();

} // namespace qvx::testsupport

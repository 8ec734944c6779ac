/*
 * Turns the comma-separated file names in QVX_TEST_SOURCES into a GoogleTest filter.
 * SelectTestsOfSources walks the registered tests, compares the base name of each one's source
 * file with the listed names and joins the matches into one pattern list.
 */
#include "libqvxcommon/testing/TestSourceFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace qvx::testsupport {

namespace {

std::string FileName(const char* path)
{
    const std::string text = path ? path : "";
    const auto slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::set<std::string> SplitNames(const std::string& list)
{
    std::set<std::string> names;
    std::size_t start = 0;
    // Empty parts are skipped: "a,,b" gives a and b. After the last name, start becomes size + 1,
    // which ends the loop.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const auto end = comma == std::string::npos ? list.size() : comma;
        if (end > start) {
            names.insert(list.substr(start, end - start));
        }
        start = end + 1;
    }
    return names;
}

} // namespace

bool SelectTestsOfSources()
{
    const char* variable = std::getenv("QVX_TEST_SOURCES");
    // "*" is GoogleTest's default filter; a different value means that somebody chose the tests
    // already.
    if (!variable || !*variable || GTEST_FLAG_GET(filter) != "*") {
        return true;
    }
    const auto sources = SplitNames(variable);
    const auto& unit = *::testing::UnitTest::GetInstance();
    std::string filter;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const auto& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const auto& test = *suite.GetTestInfo(t);
            if (sources.count(FileName(test.file()))) {
                // A colon separates the patterns, as in "SuiteA.One:SuiteB.Two".
                filter += (filter.empty() ? "" : ":") + std::string(suite.name()) + "." + test.name();
            }
        }
    }
    if (filter.empty()) {
        std::fprintf(stderr, "no test of this program comes from %s\n", variable);
        return false;
    }
    GTEST_FLAG_SET(filter, filter);
    return true;
}

} // namespace qvx::testsupport

/*
 * Gives a test a private folder whose name joins a stem, the process id and a counter, and reads
 * and writes whole files as raw bytes. The constructor empties and creates the folder, Write fills
 * it through WriteFile, and the destructor asks GoogleTest for the running test's result before it
 * deletes anything.
 */
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

namespace qvx::testsupport {

namespace {

// The running test as a file name: "Suite.Name", parameters and slashes made safe.
std::string RunningTestName()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-test";
    for (char& c : name) {
        // A parameterized "Suite.Name/0" becomes "Suite.Name_0", so its slash cannot open a
        // subfolder.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
            c == '-' || c == '_';
        if (!plain)
            c = '_';
    }
    return name;
}

bool RunningTestFailed()
{
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test && test->result()->Failed();
}

} // namespace

TempFolder::TempFolder(const std::string& tag)
{
    // Shared by all instances in the process, so two folders with the same stem still differ in
    // the last number.
    static std::atomic<int> counter{0};
    const std::string stem = tag.empty() ? RunningTestName() : tag;
    path_ = TestOutputFolder() + "/" + stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    // Process ids get reused, so a folder kept by an earlier failed run may bear this very name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempFolder::~TempFolder()
{
    if (RunningTestFailed())
        return;
    // A destructor must not throw, hence the overload that reports through an error code.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(const std::string& name, const std::string& bytes) const
{
    WriteFile(File(name), bytes);
    return File(name);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The stream buffers its output, so a full disk may only show at the flush; a failed open ends
    // up here too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

} // namespace qvx::testsupport

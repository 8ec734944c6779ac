#pragma once

#include "libqvxcommon/testing/TreeFolders.h"

#include <string>

namespace qvx::testsupport {

// A fresh, empty folder of its own under the test output folder, named after the
// running test and unique per process, so that tests running in parallel never
// share files. It is removed at the end unless the test failed (then it stays
// for a look).
class TempFolder {
public:
    // tag: the first part of the folder's name; empty: the running test's name.
    explicit TempFolder(const std::string& tag = {});
    ~TempFolder();

    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The path of a file or folder inside it.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file inside it (binary) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string path_;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// Creates or replaces a file with the bytes; throws when it cannot be written.
void WriteFile(const std::string& path, const std::string& bytes);

} // namespace qvx::testsupport

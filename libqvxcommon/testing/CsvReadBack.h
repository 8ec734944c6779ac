#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvx::testsupport {

// A CSV file as Python's csv module reads it (the reader that spreadsheets
// and scripts of our users stand for): one vector of fields per row, the
// bytes of each field as they were decoded from UTF-8. Nothing when the file
// does not parse (the reader's error is in `error`).
std::optional<std::vector<std::vector<std::string>>> ReadCsvWithPython(const std::string& path,
                                                                       std::string* error = nullptr);

} // namespace qvx::testsupport

#include "libqvxcommon/testing/CsvReadBack.h"

#include "libqvxcommon/testing/Process.h"

#include <cstdlib>
#include <sstream>

namespace qvx::testsupport {

namespace {

// Strict: a quote out of place is an error, not a field. Each field goes out
// as hex of its UTF-8 bytes ("-" for an empty one), so any byte survives the
// pipe; rows end with LF.
constexpr const char* kReader = R"(import csv, sys
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f, strict=True):
        print(' '.join(x.encode('utf-8').hex() or '-' for x in row))
)";

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return bytes;
}

} // namespace

std::optional<std::vector<std::vector<std::string>>> ReadCsvWithPython(const std::string& path, std::string* error)
{
    RunResult run = RunProgram("/usr/bin/python3", {"-c", kReader, path});
    if (run.status != 0) {
        if (error)
            *error = run.err;
        return std::nullopt;
    }
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(run.out);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream words(line);
        std::string word;
        while (words >> word)
            fields.push_back(word == "-" ? std::string() : FromHex(word));
        rows.push_back(std::move(fields));
    }
    return rows;
}

} // namespace qvx::testsupport

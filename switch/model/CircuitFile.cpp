/*
 * Passes circuit text between disk and memory through the common file helpers: reading drops
 * carriage returns, writing hands the text on unchanged, and both give an error text on failure.
 */
#include "switch/model/CircuitFile.h"

#include "libqvxcommon/files/AtomicFile.h"
#include "libqvxcommon/files/ReadWholeFile.h"

#include <algorithm>

namespace qvx::app::sw {

CircuitFileText ReadCircuitFile(const std::string& path)
{
    qvx::common::WholeFile file = qvx::common::ReadWholeFile(path, kCircuitFileLimit);
    CircuitFileText result;
    result.ok = file.ok;
    result.error = std::move(file.error);
    if (file.ok) {
        // Lone carriage returns go too: "a\rb" becomes "ab".
        std::erase(file.bytes, '\r');
        result.text = std::move(file.bytes);
    }
    return result;
}

bool WriteCircuitFile(const std::string& path, std::string_view text, std::string& error)
{
    return qvx::common::WriteFileAtomically(path, text, error);
}

} // namespace qvx::app::sw

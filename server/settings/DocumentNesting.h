#pragma once

#include <cstddef>
#include <string_view>

namespace qvx::app {

// Sections of a document nest at most this deep. The tree, its readers and its
// writers recurse once per level, so a hostile document nested a million deep
// would overflow the stack while it is read, written or destroyed.
inline constexpr std::size_t kMaxDocumentDepth = 64;

// The line of the first section that opens deeper than maxDepth, 0 when none
// does. A section is an INFO key with braces, an XML element that holds
// elements. The scan follows the reader's own grammar; where the text goes wrong
// before any section is too deep, it stops and leaves the error to the reader.
std::size_t InfoLineNestedTooDeep(std::string_view text, std::size_t maxDepth);
std::size_t XmlLineNestedTooDeep(std::string_view text, std::size_t maxDepth);

} // namespace qvx::app

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qvx::app {

// CSV fields as RFC 4180 writes them, so that spreadsheets and Python's csv
// module read back exactly what was exported: a field in double quotes, every
// double quote inside it doubled. Bytes are copied as they are (the exports
// write UTF-8); CR and LF inside a quoted field are part of the field.

// Appends the field in double quotes.
void AppendQuotedCsvField(std::string& out, std::string_view field);
std::string QuoteCsvField(std::string_view field);

// True when the field must be quoted to survive: it holds the separator, a
// double quote, CR or LF.
bool CsvFieldNeedsQuotes(std::string_view field, char separator = ',');
// Appends the field bare when it can stand so, else quoted.
void AppendCsvField(std::string& out, std::string_view field, char separator = ',');

// A header line of column titles: each quoted, separated by commas, no line
// end ("" for no titles).
std::string JoinQuotedNames(const std::vector<std::string>& names);

} // namespace qvx::app

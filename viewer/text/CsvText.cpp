/*
 * Writes CSV fields by appending to a string the caller owns. AppendQuotedCsvField does the
 * quoting for the other writers, and CsvFieldNeedsQuotes decides whether AppendCsvField needs it.
 */
#include "viewer/text/CsvText.h"

namespace qvx::app {

void AppendQuotedCsvField(std::string& out, std::string_view field)
{
    out.reserve(out.size() + field.size() + 2);
    out += '"';
    for (;;) {
        const std::size_t quote = field.find('"');
        if (quote == std::string_view::npos)
            break;
        // Copies up to and including the quote, then adds the second one: a"b becomes "a""b".
        out.append(field.substr(0, quote + 1));
        out += '"';
        field.remove_prefix(quote + 1);
    }
    out.append(field);
    out += '"';
}

std::string QuoteCsvField(std::string_view field)
{
    std::string out;
    AppendQuotedCsvField(out, field);
    return out;
}

bool CsvFieldNeedsQuotes(std::string_view field, char separator)
{
    for (char c : field) {
        if (c == separator || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

void AppendCsvField(std::string& out, std::string_view field, char separator)
{
    if (CsvFieldNeedsQuotes(field, separator))
        AppendQuotedCsvField(out, field);
    else
        out.append(field);
}

std::string JoinQuotedNames(const std::vector<std::string>& names)
{
    std::string line;
    for (const std::string& name : names) {
        // Even an empty first name leaves two quotes in the line, so the comma before the second
        // name is not lost.
        if (!line.empty())
            line += ',';
        AppendQuotedCsvField(line, name);
    }
    return line;
}

} // namespace qvx::app

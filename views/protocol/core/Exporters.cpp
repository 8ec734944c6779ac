/*
 * Turns the fields of a telegram into CSV, HTML, LaTeX or plain text. MakeExporter picks the
 * class; AddField then gathers the cells of one telegram, and FormatTelegram writes them and calls
 * Clear before the next. CSV keeps its cells by caption and writes the same columns in every row,
 * while the other formats write cells in the order they were added. Captions and texts pass
 * through Utf8OrLatin1 and a replacement of control characters that suits the format.
 */
#include "views/protocol/core/Exporters.h"

#include "libqvxcommon/core/TextEncoding.h"
#include "viewer/text/CsvText.h"

#include <cstdio>
#include <set>

namespace qvx::protocol {

namespace {

// The parameter is unsigned because a UTF-8 byte such as 0xC3 is negative in a signed char and
// would count as below 0x20.
bool IsControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// A CSV field's text: line ends and tabs may stand inside a quoted field, other control
// characters not.
std::string CsvText(const std::string& bytes)
{
    std::string s = qvx::common::Utf8OrLatin1(bytes);
    for (char& c : s) {
        if (IsControl(static_cast<unsigned char>(c)) && c != '\n' && c != '\r' && c != '\t')
            c = '.';
    }
    return s;
}

} // namespace

ExportFormat ExportFormatFromInt(int format)
{
    // Any number other than 0, 1 and 2, negative ones included, selects LaTeX.
    switch (format) {
        case 0: return ExportFormat::kCsv;
        case 1: return ExportFormat::kHtml;
        case 2: return ExportFormat::kText;
        default: return ExportFormat::kLatex;
    }
}

// Each caption gets an empty cell in ticked_, whose keys decide what the CSV exporter accepts.
// captions_ keeps the given order for the columns.
ExporterBase::ExporterBase(std::vector<std::string> captions) : captions_(std::move(captions))
{
    for (const std::string& c : captions_) {
        ticked_[c] = ExportCell{};
    }
}

std::string ExporterBase::HexColour(std::int32_t colour)
{
    char text[8];
    // -1 prints as white. The mask drops the bits above the lowest 24, so the result has six
    // digits and fits the buffer with its end mark: 255 gives 0000FF.
    std::snprintf(text, sizeof text, "%06X", colour == -1 ? 0xFFFFFFu : static_cast<unsigned>(colour) & 0xFFFFFFu);
    return text;
}

// ---- CSV -----------------------------------------------------------------------------

void ExporterCSV::Clear()
{
    // Only the cells are emptied. The keys must stay, as AddField refuses a caption it does not
    // find.
    for (auto& [caption, cell] : ticked_) {
        cell = ExportCell{};
    }
}

bool ExporterCSV::AddField(const std::string& caption, const ExportCell& cell)
{
    auto it = ticked_.find(caption);
    if (it == ticked_.end()) {
        return false;
    }
    // A caption added twice in one telegram keeps the last cell.
    it->second = cell;
    return true;
}

std::string ExporterCSV::DocumentStart()
{
    std::vector<std::string> names;
    names.reserve(captions_.size());
    for (const std::string& caption : captions_) {
        names.push_back(CsvText(caption));
    }
    return qvx::app::JoinQuotedNames(names) + '\n';
}

std::string ExporterCSV::FormatTelegram()
{
    std::string out = TelegramStart();
    // Going by captions_ rather than by the added cells keeps the row in step with the header
    // line: a caption this telegram lacks still takes its column, with empty text.
    for (std::size_t i = 0; i < captions_.size(); ++i) {
        if (i > 0)
            out += ',';
        qvx::app::AppendQuotedCsvField(out, CsvText(ticked_[captions_[i]].text));
    }
    // Without this, a field missing from the next telegram would repeat the value of this one.
    Clear();
    out += TelegramEnd();
    return out;
}

// ---- HTML ----------------------------------------------------------------------------

bool ExporterHTML::AddField(const std::string& caption, const ExportCell& cell)
{
    if (!IsTicked(caption)) {
        return false;
    }
    // The two lists grow together, so one index finds a caption and its cell. A repeated caption
    // gives a second cell here, where CSV overwrites the first.
    fieldCaptions_.push_back(caption);
    fieldCells_.push_back(cell);
    return true;
}

std::string ExporterHTML::Escape(const std::string& bytes)
{
    std::string out;
    for (char c : qvx::common::Utf8OrLatin1(bytes)) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "<br>"; break;
            default:
                // Bytes of multibyte UTF-8 characters are 0x80 or higher, so they pass unchanged.
                if (IsControl(static_cast<unsigned char>(c)))
                    out += c == '\t' ? ' ' : '.';
                else
                    out += c;
        }
    }
    return out;
}

std::string ExporterHTML::DocumentStart()
{
    // The doctype and the charset line make it a valid UTF-8 HTML5 page.
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
           "<style type=\"text/css\">table { border-collapse: collapse; font-family:sans-serif}"
           "td { border: 1px solid black; padding: 2px; }</style></head><body>\n";
}

std::string ExporterHTML::FormatTelegram()
{
    std::string out = TelegramStart();
    for (std::size_t i = 0; i < fieldCells_.size(); ++i) {
        const ExportCell& cell = fieldCells_[i];
        out += "<td style=\"background-color:#" + HexColour(cell.bg) + ";color:#" + HexColour(cell.fg) + ";\">";
        // The caption is escaped as well, since it is free text from the template. The break
        // between the two is added after escaping and so remains markup.
        out += Escape(fieldCaptions_[i]) + "<br>" + Escape(cell.text) + "</td>";
    }
    Clear();
    out += TelegramEnd();
    return out;
}

// ---- LaTeX ---------------------------------------------------------------------------

bool ExporterLatex::AddField(const std::string& caption, const ExportCell& cell)
{
    if (!IsTicked(caption)) {
        return false;
    }
    fieldCaptions_.push_back(caption);
    fieldCells_.push_back(cell);
    return true;
}

std::string ExporterLatex::Escape(const std::string& bytes)
{
    // One pass, so a replacement is never escaped again.
    std::string out;
    for (char c : qvx::common::Utf8OrLatin1(bytes)) {
        switch (c) {
            case '#':
            case '$':
            case '&':
            case '_':
            case '%':
            case '{':
            case '}':
                out += '\\';
                out += c;
                break;
            // The braces end the command name, so a letter that follows is not read as part of it:
            // a\b becomes a\textbackslash{}b.
            case '\\': out += "\\textbackslash{}"; break;
            case '~': out += "\\textasciitilde{}"; break;
            case '^': out += "\\textasciicircum{}"; break;
            default:
                if (IsControl(static_cast<unsigned char>(c)))
                    out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : '.'; // a box line cannot break
                else
                    out += c;
        }
    }
    return out;
}

std::string ExporterLatex::TelegramStart()
{
    // \providecommand does nothing when \tbox already exists, so this text can stand before every
    // table. The brace opened before \footnotesize confines the size and spacing settings to this
    // table; TelegramEnd closes it.
    return "\\providecommand{\\tbox}[2]{\\vtop{\\hbox{\\strut #1}\\hbox{\\strut #2}}}\n{\\footnotesize\n"
           "\\setlength{\\tabcolsep}{0.3em}\n\\renewcommand{\\arraystretch}{1.3}\n\\begin{tabular}{*{" +
        std::to_string(columns_) + "}{|c}|}\n\\hline\n";
}

std::string ExporterLatex::TelegramEnd()
{
    return " \\\\\n\\hline\n\\end{tabular}\n}\n";
}

std::string ExporterLatex::FormatTelegram()
{
    // Colours used, in ascending order of the value (-1 first: it prints as white too).
    std::set<std::int64_t> colours;
    for (const ExportCell& cell : fieldCells_) {
        colours.insert(cell.fg);
        colours.insert(cell.bg);
    }
    std::string out;
    for (std::int64_t c : colours) {
        // The hex value serves as the colour's name too, so the cells below can refer to it
        // without a lookup: 255 is defined and used as 0000FF.
        const std::string hex = HexColour(static_cast<std::int32_t>(c));
        out += "\\definecolor{" + hex + "}{HTML}{" + hex + "}\n";
    }
    // As many columns as the telegram has fields, at least the usual 100.
    columns_ = std::max<std::size_t>(100, fieldCells_.size());
    // TelegramStart reads columns_, so the count has to be set before this call: 120 fields give
    // 120 columns, 3 fields give 100.
    out += TelegramStart();
    for (std::size_t i = 0; i < fieldCells_.size(); ++i) {
        const ExportCell& cell = fieldCells_[i];
        // The separator goes before each cell but the first; TelegramEnd ends the row.
        if (i > 0)
            out += " &\n";
        out += "\\color{" + HexColour(cell.fg) + "}\\cellcolor{" + HexColour(cell.bg) + "}\\tbox{" +
            Escape(fieldCaptions_[i]) + "}{" + Escape(cell.text) + "}";
    }
    Clear();
    out += TelegramEnd();
    return out;
}

// ---- text ----------------------------------------------------------------------------

bool ExporterText::AddField(const std::string& caption, const ExportCell& cell)
{
    // There is no check against the ticked captions here: each field is taken.
    fieldCaptions_.push_back(caption);
    fieldCells_.push_back(cell);
    return true;
}

std::string ExporterText::FormatTelegram()
{
    // Line ends become dots too, so a telegram stays on one line and the newline added at the end
    // is its only one.
    auto plain = [](const std::string& bytes) {
        std::string s = qvx::common::Utf8OrLatin1(bytes);
        for (char& c : s) {
            if (IsControl(static_cast<unsigned char>(c)))
                c = '.';
        }
        return s;
    };
    std::string out;
    for (std::size_t i = 0; i < fieldCells_.size(); ++i) {
        const std::string& text = fieldCells_[i].text;
        out += plain(fieldCaptions_[i]);
        // A field without text shows its caption alone. Addr with text 05 and Start with none give
        // "Addr(05) Start ".
        if (text.empty()) {
            out += ' ';
        } else {
            out += '(';
            out += plain(text);
            out += ") ";
        }
    }
    Clear();
    out += "\n";
    return out;
}

std::unique_ptr<ExporterBase> MakeExporter(ExportFormat format, std::vector<std::string> captions)
{
    // kLatex leaves the switch for the last return, which also covers a value outside the
    // enumerators, so a caller gets an exporter in every case.
    switch (format) {
        case ExportFormat::kCsv: return std::make_unique<ExporterCSV>(std::move(captions));
        case ExportFormat::kHtml: return std::make_unique<ExporterHTML>(std::move(captions));
        case ExportFormat::kText: return std::make_unique<ExporterText>(std::move(captions));
        case ExportFormat::kLatex: break;
    }
    return std::make_unique<ExporterLatex>(std::move(captions));
}

} // namespace qvx::protocol

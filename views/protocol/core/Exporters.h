#pragma once
// The four telegram exporters: each turns the named fields of one telegram into a CSV
// row, an HTML table, a LaTeX tabular or a text line. Texts come in as the template
// made them (any bytes) and go out as UTF-8 (invalid UTF-8 read as Latin-1) with the
// characters each format gives a meaning escaped.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvx::protocol {

struct ExportCell {
    std::string text;
    std::int32_t fg = 0;
    std::int32_t bg = 0xFFFFFF;
};

enum class ExportFormat : int { kCsv = 0, kHtml = 1, kText = 2, kLatex = 3 };
ExportFormat ExportFormatFromInt(int format);

class ExporterBase {
public:
    explicit ExporterBase(std::vector<std::string> captions);
    virtual ~ExporterBase() = default;

    virtual void Clear() = 0;
    // True when the caption is ticked (the text export takes every field).
    virtual bool AddField(const std::string& caption, const ExportCell& cell) = 0;
    virtual std::string FormatTelegram() = 0;
    virtual std::string DocumentStart() = 0;
    virtual std::string DocumentEnd() = 0;
    virtual std::string TelegramStart() = 0;
    virtual std::string TelegramEnd() = 0;

    // Six upper-case hexadecimal digits; -1 gives FFFFFF.
    static std::string HexColour(std::int32_t colour);

protected:
    bool IsTicked(const std::string& caption) const { return ticked_.count(caption) != 0; }

    std::vector<std::string> captions_;
    std::map<std::string, ExportCell> ticked_;
};

// The fields of one telegram in the order they were added (HTML, LaTeX, text).
class OrderedExporter : public ExporterBase {
public:
    using ExporterBase::ExporterBase;
    void Clear() override
    {
        fieldCaptions_.clear();
        fieldCells_.clear();
    }

protected:
    std::vector<std::string> fieldCaptions_;
    std::vector<ExportCell> fieldCells_;
};

class ExporterCSV : public ExporterBase {
public:
    using ExporterBase::ExporterBase;
    void Clear() override;
    bool AddField(const std::string& caption, const ExportCell& cell) override;
    std::string FormatTelegram() override;
    std::string DocumentStart() override;
    std::string DocumentEnd() override { return "\n"; }
    std::string TelegramStart() override { return {}; }
    std::string TelegramEnd() override { return "\n"; }
};

class ExporterHTML : public OrderedExporter {
public:
    using OrderedExporter::OrderedExporter;
    bool AddField(const std::string& caption, const ExportCell& cell) override;
    std::string FormatTelegram() override;
    std::string DocumentStart() override;
    std::string DocumentEnd() override { return "</body></html>"; }
    std::string TelegramStart() override { return "<table><tbody><tr>\n"; }
    std::string TelegramEnd() override { return "</tr></tbody></table>\n"; }
    static std::string Escape(const std::string& text);
};

class ExporterLatex : public OrderedExporter {
public:
    using OrderedExporter::OrderedExporter;
    bool AddField(const std::string& caption, const ExportCell& cell) override;
    std::string FormatTelegram() override;
    std::string DocumentStart() override { return {}; }
    std::string DocumentEnd() override { return "\n"; }
    std::string TelegramStart() override;
    std::string TelegramEnd() override;
    static std::string Escape(const std::string& text);

private:
    std::size_t columns_ = 100;
};

class ExporterText : public OrderedExporter {
public:
    using OrderedExporter::OrderedExporter;
    bool AddField(const std::string& caption, const ExportCell& cell) override;
    std::string FormatTelegram() override;
    std::string DocumentStart() override { return {}; }
    std::string DocumentEnd() override { return {}; }
    std::string TelegramStart() override { return {}; }
    std::string TelegramEnd() override { return "\n"; }
};

std::unique_ptr<ExporterBase> MakeExporter(ExportFormat format, std::vector<std::string> captions);

} // namespace qvx::protocol

#pragma once

#include "libqvxcommon/core/LogEvent.h"
#include "export/ExportObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qvx::app {

using qvx::common::LogEvent;

// Turns events into rows, one column object per output column. It keeps the
// event history that time differences and line changes need, the record start
// time for absolute dates and the eight signal names.
class ExportFormat {
public:
    explicit ExportFormat(std::string separator);
    ~ExportFormat();
    ExportFormat(const ExportFormat&) = delete;
    ExportFormat& operator=(const ExportFormat&) = delete;

    // Takes ownership and makes this format the item's owner.
    void Add(std::unique_ptr<ExportObject> item);
    void Add(ExportObject* item) { Add(std::unique_ptr<ExportObject>(item)); }
    // Lines 1 to 8 take the first eight names; missing names read as empty.
    void SetSignalNames(const std::vector<std::string>& names);
    // Seconds since 1970, unsigned so that dates after 2038 stay right.
    void SetStartTime(uint32_t seconds) { startTime_ = seconds; }
    // The event of the next row. A marker (a type above 2) is the current
    // event of its row but leaves the history: the time and change columns of
    // later rows measure from the data and line-state events before it, and
    // its own from the last of them.
    void SetEvent(const LogEvent& event);

    const std::string& Separator() const { return separator_; }
    const std::vector<std::unique_ptr<ExportObject>>& Items() const { return items_; }
    const LogEvent& Current() const { return current_; }
    const LogEvent& Previous() const { return previous_; }
    const LogEvent& GetPreviousOfSameType() const;
    uint32_t StartTime() const { return startTime_; }
    const std::string& SignalName(int index) const; // 0..7

    // Level of line 0..7 (qvx::common::LineLevel): 0 not valid, -1 logic bit set, +1 logic bit clear.
    static int LineLevel(const LogEvent& event, int line)
    {
        return qvx::common::LineLevel(event.ValidState(), event.LogicState(), line);
    }
    int GetSignalLevel(int line) const { return LineLevel(current_, line - 1); } // 1..8

    std::string GetPositionText() const;
    std::string GetTypeText() const;
    std::string GetErrorText() const;
    uint16_t GetDataStateValue() const;
    std::string GetAlterationText() const;
    std::string GetSignalAlterationText() const;
    std::string GetTimeText() const;
    // From the previous event of any type.
    std::string GetTimeToLastText() const;
    // From the previous event of the current event's type.
    std::string GetTimeToSameLastText() const;
    std::string GetDateTimeText() const;
    std::string GetDateTimeUsecText() const;
    int32_t GetDayMilliseconds() const;
    int32_t GetExcelDays() const;

    // Whole seconds since 1970 of the current event (start time + event seconds).
    uint64_t AbsoluteSeconds() const;
    // Nanoseconds from the previous event / the previous event of the same type.
    uint64_t NanosecondsToLast() const;
    uint64_t NanosecondsToSameLast() const;

    // Writers used by the columns; they produce the same bytes as the texts above.
    void WriteNumberText(ExportWriter& out) const { out.PutUnsigned(current_.Number()); }
    void WriteTypeText(ExportWriter& out) const
    {
        static constexpr char kTypes[] = "ABL"; // data A, data B, line state
        const unsigned type = current_.Type();
        out.Put(type <= qvx::common::EventLineState ? kTypes[type] : '?');
    }
    void WriteAlteration(ExportWriter& out) const;
    void WriteSignalAlteration(ExportWriter& out) const;

    // The two change texts come in double quotes of their own (the console
    // formatter's rows, on by default); a CSV writer quotes every field
    // itself and turns them off.
    void SetQuotedChangeTexts(bool quoted) { quotedChangeTexts_ = quoted; }
    bool QuotedChangeTexts() const { return quotedChangeTexts_; }

private:
    friend ExportWriter& WriteExportRow(ExportWriter& out, const ExportFormat& format);
    friend ExportWriter& WriteCsvRow(ExportWriter& out, const ExportFormat& format);

    // A row as it is written: the literal bytes before each column (the
    // separators, literal items and line ends between columns, joined), then
    // the column; the last step has no column.
    struct RowStep {
        std::string literal;
        ExportObject* column;
        ExportObject::RowForm form;
    };
    const std::vector<RowStep>& RowSteps() const { return rowStepsBuilt_ ? rowSteps_ : BuildRowSteps(); }
    const std::vector<RowStep>& BuildRowSteps() const;

    std::string separator_;
    LogEvent current_{};
    std::array<LogEvent, 3> previousOfType_{};
    LogEvent previous_{};
    LogEvent lastReal_{}; // the last data or line-state event
    uint32_t startTime_ = 0;
    std::vector<std::unique_ptr<ExportObject>> items_;
    mutable std::vector<RowStep> rowSteps_;
    mutable bool rowStepsBuilt_ = false;
    std::array<std::string, 8> signalNames_;
    bool quotedChangeTexts_ = true;
    // The field a CSV row writes a column into before it quotes it.
    mutable std::unique_ptr<StringExportWriter> csvField_;
    // The change text of a character depends on its 9-bit value and error code
    // alone: each is built once, when first needed, then copied as one fixed
    // block (every such text is shorter than kCharacterTextRoom).
    static constexpr std::size_t kCharacterTextRoom = 40;
    struct CharacterTextSlot {
        uint8_t length = 0; // 0: not built yet
        char text[kCharacterTextRoom];
    };
    mutable std::vector<CharacterTextSlot> characterTexts_; // made with the first character row
};

// Writes one row: every item in order, the separator before each but the first.
ExportWriter& WriteExportRow(ExportWriter& out, const ExportFormat& format);

// Writes one row of a CSV file (RFC 4180): every item as one field in double
// quotes, quotes inside doubled, the format's separator between fields and
// none after the last, CR LF at the end. The format holds no line-end item.
ExportWriter& WriteCsvRow(ExportWriter& out, const ExportFormat& format);

// Days between 1900-01-01 (counted as spreadsheets count it) and 1970-01-01.
inline constexpr int32_t kSpreadsheetDayOf1970 = 25569;

} // namespace qvx::app

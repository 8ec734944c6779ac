/*
 * Turns log events into output rows, one event at a time. SetEvent installs the current event and
 * moves the older ones into the history; the getters and writers then read both, so it has to run
 * before the row it belongs to. WriteExportRow walks a prepared list of literals and columns,
 * while WriteCsvRow lets each column write into a scratch field and quotes the result. The
 * prepared list, the character texts and the scratch field are caches that const methods fill, so
 * two threads must not write rows from one format at once.
 */
#include "export/ExportFormat.h"

#include "viewer/text/CsvText.h"

#include "libqvxcommon/core/TimeSpan.h"
#include "viewer/text/ByteText.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

namespace qvx::app {

namespace {

constexpr uint64_t kNsPerSecond = 1000000000u;

const char* const kErrorShort[4] = {"", "F", "P", "B"};
constexpr std::string_view kErrorLong[4] = {"", "!Frame", "!Parity", "!Break"};

// A set logic bit is level -1 and so gets '-', a clear one '+'; '!' marks a line that is no longer
// valid.
char ChangeSign(int level)
{
    return level < 0 ? '-' : level == 0 ? '!' : '+';
}

char LevelSymbol(int level)
{
    return level < 0 ? 'v' : level == 0 ? '-' : '^';
}

std::string SecondsText(uint64_t nanoseconds)
{
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(nanoseconds);
    return span.FormatSeconds();
}

// The forms of FormatByteText (decimal, upper-case hex of at least two digits,
// the character with control names) and the error, quoted.
std::string CharacterText(uint16_t value, unsigned error)
{
    static const char kHexUpper[] = "0123456789ABCDEF";
    StringExportWriter out;
    out.Put('"');
    out.PutUnsigned(value);
    out.Put(" 0x");
    // Values below 256 keep two hex digits (13 gives 0x0D); the ninth bit adds a third (321 gives
    // 0x141).
    if (value >= 256)
        out.Put(kHexUpper[(value >> 8) & 0xF]);
    out.Put(kHexUpper[(value >> 4) & 0xF]);
    out.Put(kHexUpper[value & 0xF]);
    out.Put(" '");
    char buffer[ByteTextBufferSize];
    out.Put(std::string_view(FormatByteText(buffer, value, ByteTextCharacter, ByteTextControlNames)));
    out.Put("' ");
    // The space before this stays even when the error text is empty, so an error-free text ends in
    // a space and a quote. The index is not checked here: callers pass 0 to 3.
    out.Put(kErrorLong[error]);
    out.Put('"');
    return out.Text();
}

} // namespace

ExportFormat::ExportFormat(std::string separator) : separator_(std::move(separator))
{
    for (int i = 0; i < 8; ++i)
        signalNames_[i] = "Sig" + std::to_string(i + 1);
}

ExportFormat::~ExportFormat() = default;

void ExportFormat::Add(std::unique_ptr<ExportObject> item)
{
    // The owner is set first because the move below empties `item`. The pointer must not be null.
    item->owner_ = this;
    items_.push_back(std::move(item));
    // The prepared steps hold item pointers and joined literals, so a new item makes them stale.
    rowStepsBuilt_ = false;
}

void ExportFormat::SetSignalNames(const std::vector<std::string>& names)
{
    for (std::size_t i = 0; i < signalNames_.size(); ++i)
        signalNames_[i] = i < names.size() ? names[i] : std::string();
}

void ExportFormat::SetEvent(const LogEvent& event)
{
    // A marker is the current event of its own row, but the events after it
    // still measure from the data and line-state events before it.
    previous_ = lastReal_;
    current_ = event;
    if (event.Type() > qvx::common::EventLineState)
        return;
    // The last event is filed under its own type only now, when a newer one replaces it, so a slot
    // does not yet hold the current event. For types 1, 0, 0, 1 at 1, 3, 3.5 and 5.25 s, slot 1
    // still holds the event at 1 s when the last one is current.
    previousOfType_[lastReal_.Type() <= qvx::common::EventLineState ? lastReal_.Type() : 0] = lastReal_;
    lastReal_ = event;
}

// The reference points into the format, so the next SetEvent can change what it shows. Before a
// type has a predecessor it is a zeroed event.
const LogEvent& ExportFormat::GetPreviousOfSameType() const
{
    const unsigned type = current_.Type();
    // Markers keep no history of their own.
    return type <= qvx::common::EventLineState ? previousOfType_[type] : previous_;
}

const std::string& ExportFormat::SignalName(int index) const
{
    static const std::string empty;
    return index >= 0 && index < 8 ? signalNames_[index] : empty;
}

std::string ExportFormat::GetPositionText() const
{
    return std::to_string(current_.Number());
}

std::string ExportFormat::GetTypeText() const
{
    switch (current_.Type()) {
        case qvx::common::EventDataA: return "A";
        case qvx::common::EventDataB: return "B";
        case qvx::common::EventLineState: return "L";
        default: return "?";
    }
}

std::string ExportFormat::GetErrorText() const
{
    return kErrorShort[current_.Error() & 3];
}

uint16_t ExportFormat::GetDataStateValue() const
{
    if (current_.Type() <= qvx::common::EventDataB)
        return current_.Data();
    // Logic levels go in the high byte, valid bits in the low one: 0x7F and 0x03 give 0x7F03.
    // Markers take this path too.
    return static_cast<uint16_t>(current_.LogicState() * 256 + current_.ValidState());
}

void ExportFormat::WriteAlteration(ExportWriter& out) const
{
    unsigned type = current_.Type();
    if (type == qvx::common::EventLineState) {
        const LogEvent& before = GetPreviousOfSameType();
        // A level differs where the valid bit differs, or where both are valid and the logic bit differs.
        unsigned validNow = current_.ValidState();
        unsigned validBefore = before.ValidState();
        // Example: valid goes from 0x03 to 0x01 and logic from 0x01 to 0x02. The valid bits differ
        // in 0x02, the logic bits of the line valid in both in 0x01, so changed is 0x03 and the
        // text "+Sig1 !Sig2".
        unsigned changed =
            (validNow ^ validBefore) | (validNow & validBefore & (current_.LogicState() ^ before.LogicState()));
        if (quotedChangeTexts_)
            out.Put('"');
        // Clearing the lowest set bit each round visits the changed lines in ascending order.
        for (bool first = true; changed != 0; changed &= changed - 1, first = false) {
            int i = std::countr_zero(changed);
            if (!first)
                out.Put(' ');
            out.Put(ChangeSign(LineLevel(current_, i)));
            out.Put(signalNames_[i]);
        }
        if (quotedChangeTexts_)
            out.Put('"');
    } else if (type <= qvx::common::EventDataB) {
        uint16_t value = current_.Data();
        unsigned error = current_.Error() & 3;
        if (characterTexts_.empty())
            characterTexts_.resize(4 * 512);
        // The error takes the bits above the 9-bit value: error 2 with 0x13 is slot 1043. The
        // index stays inside the 2048 slots only while the value is below 512.
        CharacterTextSlot& slot = characterTexts_[error << 9 | value];
        if (slot.length == 0) {
            const std::string text = CharacterText(value, error);
            slot.length = static_cast<uint8_t>(std::min(text.size(), kCharacterTextRoom));
            std::memcpy(slot.text, text.data(), slot.length);
        }
        if (quotedChangeTexts_) {
            // The full block is copied whatever the text length, so the whole room must be
            // reserved; only the bytes committed below count as output.
            std::memcpy(out.Reserve(kCharacterTextRoom), slot.text, kCharacterTextRoom);
            out.Commit(slot.length);
        } else {
            // The cached text without its two quotes.
            out.PutBytes(slot.text + 1, slot.length - 2u);
        }
    }
}

// Unlike WriteAlteration it writes all eight lines for any event type, the earlier level first:
// "v^Sig2" means the logic bit was set and is now clear.
void ExportFormat::WriteSignalAlteration(ExportWriter& out) const
{
    const LogEvent& before = GetPreviousOfSameType();
    if (quotedChangeTexts_)
        out.Put('"');
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            out.Put(',');
        out.Put(LevelSymbol(LineLevel(before, i)));
        out.Put(LevelSymbol(LineLevel(current_, i)));
        out.Put(signalNames_[i]);
    }
    if (quotedChangeTexts_)
        out.Put('"');
}

std::string ExportFormat::GetAlterationText() const
{
    StringExportWriter out;
    WriteAlteration(out);
    return out.Text();
}

std::string ExportFormat::GetSignalAlterationText() const
{
    StringExportWriter out;
    WriteSignalAlteration(out);
    return out.Text();
}

std::string ExportFormat::GetTimeText() const
{
    return SecondsText(current_.Timestamp());
}

uint64_t ExportFormat::NanosecondsToLast() const
{
    // Unsigned: an event older than the one before it wraps to a huge value instead of going
    // negative.
    return current_.Timestamp() - previous_.Timestamp();
}

uint64_t ExportFormat::NanosecondsToSameLast() const
{
    return current_.Timestamp() - GetPreviousOfSameType().Timestamp();
}

std::string ExportFormat::GetTimeToLastText() const
{
    return SecondsText(NanosecondsToLast());
}

std::string ExportFormat::GetTimeToSameLastText() const
{
    return SecondsText(NanosecondsToSameLast());
}

uint64_t ExportFormat::AbsoluteSeconds() const
{
    // Widening before the addition keeps the sum from wrapping at 32 bits.
    return uint64_t{startTime_} + current_.Timestamp() / kNsPerSecond;
}

std::string ExportFormat::GetDateTimeText() const
{
    qvx::common::TimeSpanNs span;
    span.SetNanoseconds(AbsoluteSeconds() * kNsPerSecond);
    return span.FormatDateTime();
}

std::string ExportFormat::GetDateTimeUsecText() const
{
    std::string time = GetTimeText();
    std::size_t dot = time.find('.');
    // The part after the dot keeps its nine digits and the unit letter, as in "+000104166s".
    return GetDateTimeText() + "+" + (dot == std::string::npos ? std::string() : time.substr(dot + 1));
}

int32_t ExportFormat::GetDayMilliseconds() const
{
    uint64_t r = current_.Timestamp() % kNsPerSecond;
    // The largest result is 86399999, which fits. At 3601 s into the day plus 500000000 ns it is
    // 3601500.
    return static_cast<int32_t>((AbsoluteSeconds() % 86400) * 1000 + r / 1000000);
}

int32_t ExportFormat::GetExcelDays() const
{
    return static_cast<int32_t>(AbsoluteSeconds() / 86400 + kSpreadsheetDayOf1970);
}

// Separators and literal items pile up in `literal` until a real column takes them. Number, type
// and a literal line end with "," give the steps ("", number), (",", type) and (",\n", no column).
const std::vector<ExportFormat::RowStep>& ExportFormat::BuildRowSteps() const
{
    rowSteps_.clear();
    std::string literal;
    std::string bytes;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (i > 0)
            literal += separator_;
        if (items_[i]->IsLiteral(bytes)) {
            literal += bytes;
            continue;
        }
        rowSteps_.push_back(RowStep{literal, items_[i].get(), items_[i]->Form()});
        literal.clear();
    }
    // Added even without items, so literals after the last column are not lost and an empty format
    // still has a valid list.
    rowSteps_.push_back(RowStep{literal, nullptr, ExportObject::RowForm::Own});
    rowStepsBuilt_ = true;
    return rowSteps_;
}

// The named forms bypass the column's Write, so the format's writer must give the same bytes as
// that column would.
ExportWriter& WriteExportRow(ExportWriter& out, const ExportFormat& format)
{
    for (const ExportFormat::RowStep& step : format.RowSteps()) {
        // Most literals are one tab or one line end.
        if (step.literal.size() == 1)
            out.Put(step.literal[0]);
        else if (!step.literal.empty())
            out.Put(step.literal);
        switch (step.form) {
            case ExportObject::RowForm::NumberText: format.WriteNumberText(out); break;
            case ExportObject::RowForm::TypeText: format.WriteTypeText(out); break;
            case ExportObject::RowForm::Alteration: format.WriteAlteration(out); break;
            case ExportObject::RowForm::Own:
                if (step.column)
                    step.column->Write(out);
                break;
        }
    }
    return out;
}

ExportWriter& WriteCsvRow(ExportWriter& out, const ExportFormat& format)
{
    if (!format.csvField_)
        format.csvField_ = std::make_unique<StringExportWriter>();
    // One field buffer serves all columns and rows, so it has to be cleared before each column
    // writes.
    StringExportWriter& field = *format.csvField_;
    std::string quoted;
    for (std::size_t i = 0; i < format.items_.size(); ++i) {
        field.Clear();
        format.items_[i]->Write(field);
        quoted.clear();
        if (i > 0)
            quoted += format.separator_;
        // Separator and quoted field go out together; a column that writes nothing still passes
        // through here and keeps its place in the row.
        AppendQuotedCsvField(quoted, field.Text());
        out.Put(quoted);
    }
    out.Put("\r\n");
    return out;
}

} // namespace qvx::app

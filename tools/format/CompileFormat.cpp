/*
 * Translates a format string into the column objects that write a row. CompileFormat walks the
 * string once, carrying the current text or binary mode, and adds columns to the target in the
 * order they are to appear. Plain letters go through ColumnOf, while constructs that take more
 * characters or add several columns are handled in the loop itself. SetSignalNameList separately
 * fills in the line names of the same target.
 */
#include "tools/format/CompileFormat.h"

#include "tools/common/ToolMain.h"
#include "tools/format/FormatColumns.h"

#include <cstring>
#include <memory>
#include <vector>

namespace qvx::app {

namespace {

// The modes are flag bits: columns test bit 2 for binary, and further bits such as 8 can be
// combined with them.
constexpr int kText = 1;
constexpr int kBinary = 2;

// The conversion letters allowed after a percent sign in a date. The check matters because
// strftime has undefined behaviour for an unknown conversion.
const char kDateLetters[] = "%aAbBcdeHIjmMpSUwWxXyYzZ";

bool IsDecimal(char c)
{
    return c >= '0' && c <= '9';
}

// The column of one letter, or nothing for a literal.
std::unique_ptr<ExportObject> ColumnOf(char letter, int mode)
{
    bool text = mode == kText;
    switch (letter) {
        case 'a': return std::make_unique<ExportObjectAlteration>();
        case 'A': return std::make_unique<ExportObjectSignalAlteration>();
        case 'b': return std::make_unique<ExportObjectData>(text ? 9 : 18);
        case 'B': return std::make_unique<ExportObjectData>(text ? 5 : 18);
        case 'w': return std::make_unique<ExportObjectData>(text ? 41 : 34);
        case 'W': return std::make_unique<ExportObjectData>(text ? 5 : 34);
        case 'd': return std::make_unique<ExportObjectDateTime>(mode);
        case 'D': return std::make_unique<ExportObjectExcelDays>(mode);
        case 'e': return std::make_unique<ExportObjectError>(mode);
        // The lower-case letter adds flag 8, which selects hex in text mode. In binary mode the
        // flag has no effect, since WriteLineByte tests bit 2 first.
        case 'l': return std::make_unique<ExportObjectLogicalLineState>(mode | 8);
        case 'L': return std::make_unique<ExportObjectLogicalLineState>(mode);
        case 'M': return std::make_unique<ExportObjectDayMilliSeconds>(mode);
        case 'o': return std::make_unique<ExportObjectTimeToLastEvent>(mode);
        case 'O': return std::make_unique<ExportObjectTimeToSameLastEvent>(mode);
        case 'P': return std::make_unique<ExportObjectPosition>(mode);
        case 's': return std::make_unique<ExportObjectDataState>(mode);
        case 'S': return std::make_unique<ExportObjectSource>(mode);
        case 't': return std::make_unique<ExportObjectType>(mode);
        case 'T': return std::make_unique<ExportObjectTimestamp>(mode);
        case 'u': return std::make_unique<ExportObjectUsec>(mode);
        case 'v': return std::make_unique<ExportObjectValidLineState>(mode | 8);
        case 'V': return std::make_unique<ExportObjectValidLineState>(mode);
        // Not an error: the caller copies the character into the row instead.
        default: return nullptr;
    }
}

} // namespace

// Columns are added while the string is being read, so after a false return the target still holds
// those that came before the bad part.
bool CompileFormat(const std::string& format, bool lineFeed, ExportFormat& target)
{
    // The mode holds from the mark onwards until the next one: in "P%T@t" only T is binary.
    int mode = kText;
    const std::size_t n = format.size();
    for (std::size_t i = 0; i < n; ++i) {
        char c = format[i];
        switch (c) {
            case '%': mode = kBinary; break;
            case '@': mode = kText; break;
            case '#': {
                // The mark and three digits need four characters, so "#009" at the end of the
                // string just fits. The length test comes first and keeps the digit reads inside
                // the string.
                if (n - i < 4 || !IsDecimal(format[i + 1]) || !IsDecimal(format[i + 2]) || !IsDecimal(format[i + 3]))
                    return false;
                int value = (format[i + 1] - '0') * 100 + (format[i + 2] - '0') * 10 + (format[i + 3] - '0');
                // Three digits reach 999, but the column holds one byte: "#255" is accepted and
                // "#256" is refused. This form also writes characters that have a meaning of their
                // own, such as "#037" for a percent sign.
                if (value > 255)
                    return false;
                target.Add(std::make_unique<ExportObjectCharacter>(static_cast<char>(value)));
                i += 3;
                break;
            }
            case '[': {
                // The first "]" ends the date, so the date text cannot contain one.
                std::size_t close = format.find(']', i + 1);
                if (close == std::string::npos)
                    return false;
                std::string date = format.substr(i + 1, close - i - 1);
                for (std::size_t k = 0; k < date.size(); ++k) {
                    if (date[k] != '%')
                        continue;
                    // Also refuses a percent sign that ends the date, as in "[%H:%]".
                    if (k + 1 >= date.size() || std::strchr(kDateLetters, date[k + 1]) == nullptr)
                        return false;
                    // Steps over the letter, so that the second sign of "%%" is not taken for the
                    // start of another conversion.
                    ++k; // "%%" is one literal percent sign
                }
                target.Add(std::make_unique<ExportObjectFormatedDate>(date));
                // Moves to the bracket; the loop's own increment then goes on behind it.
                i = close;
                break;
            }
            case 'x': {
                if (i + 1 >= n)
                    break; // an 'x' at the very end adds nothing
                char d = format[++i];
                if (d == '0' || d == '9')
                    return false;
                if (d >= '1' && d <= '8')
                    target.Add(std::make_unique<ExportObjectSignalState>(d - '0', mode));
                break; // any other character after 'x' is consumed
            }
            // Writes the same columns as kDefaultFormat, where "#009" is the tab, but in the
            // current mode, so after "%" the first three are binary. A change to one should be
            // matched in the other.
            case 'i':
                target.Add(std::make_unique<ExportObjectPosition>(mode));
                target.Add(std::make_unique<ExportObjectCharacter>('\t'));
                target.Add(std::make_unique<ExportObjectTimestamp>(mode));
                target.Add(std::make_unique<ExportObjectCharacter>('\t'));
                target.Add(std::make_unique<ExportObjectType>(mode));
                target.Add(std::make_unique<ExportObjectCharacter>('\t'));
                target.Add(std::make_unique<ExportObjectAlteration>());
                break;
            default:
                if (auto column = ColumnOf(c, mode))
                    target.Add(std::move(column));
                else
                    target.Add(std::make_unique<ExportObjectCharacter>(c));
                break;
        }
    }
    // Gets the mode in force at the end of the string, so "P%T" passes the binary mode although
    // its first column is text.
    if (lineFeed)
        target.Add(std::make_unique<ExportObjectLinefeed>(mode));
    return true;
}

std::size_t SetSignalNameList(const std::string& text, ExportFormat& target)
{
    // Needed because SplitText gives one empty item for an empty text, which would otherwise be
    // handed to the target as a name list.
    if (text.empty())
        return 0;
    const std::vector<std::string> names = SplitText(text, ',');
    target.SetSignalNames(names); // the first eight count, missing ones read as empty
    // Counts all items of the text, so the result can be above eight.
    return names.size();
}

} // namespace qvx::app

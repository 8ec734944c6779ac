/*
 * Two kinds of text part are implemented here, together with the word wrapper. A text part splits
 * its string at backslashes and takes its size from the measured lines, while a balloon wraps its
 * message once, in its constructor. Both measure with the current measurer, so a size reflects the
 * one installed when the layout was computed. The setters of a text part change stored values
 * only; UpdateLayout has to follow them before lines and size match again.
 */
#include "switch/model/TextDecals.h"

#include "switch/model/TextMeasurer.h"
#include "switch/model/Translate.h"

#include <algorithm>
#include <limits>

namespace qvx::app::sw {

// Records store positions in this table, so reordering it would recolour circuits already saved.
// The same holds for the foregrounds below.
const Rgb kTextBackgrounds[kTextBackgroundCount] = {
    {255, 255, 255}, {255, 192, 192}, {255, 168, 88},  {255, 255, 128}, {192, 255, 192},
    {192, 255, 255}, {192, 192, 255}, {255, 192, 255}, {0, 0, 0},
};

const Rgb kTextForegrounds[kTextForegroundCount] = {
    {0, 0, 0}, {128, 128, 128}, {160, 160, 160}, {255, 128, 0}, {192, 0, 0}, {0, 192, 0}, {0, 0, 192}, {255, 255, 255},
};

// With 10 pixels per character and a width of 50, "ab cdefghij" gives "ab ", "cdefg" and "hij":
// the blank ends the first line and stays on it, then the long word is cut after five characters.
std::vector<std::string> WrapText(std::string_view text, int width, int pointSize)
{
    const TextMeasurer& measurer = CurrentTextMeasurer();
    const auto tooWide = [&](std::size_t from, std::size_t to) {
        return measurer.TextWidth(text.substr(from, to - from), pointSize) > width;
    };
    std::vector<std::string> lines;
    std::size_t start = 0;
    std::size_t lastBreak = 0; // just after the last blank that may end a line
    // The part of [start, end) that fits, at least one character, becomes a line.
    const auto breakWord = [&](std::size_t end) {
        // The first character is taken without measuring. Otherwise a width below one character
        // would add empty lines forever. Stepping by code points keeps a UTF-8 sequence in one
        // piece.
        std::size_t cut = start + CodePointLength(text, start);
        while (cut < end) {
            const std::size_t next = cut + CodePointLength(text, cut);
            if (tooWide(start, next))
                break;
            cut = next;
        }
        lines.emplace_back(text.substr(start, cut - start));
        start = lastBreak = cut;
    };
    const auto endLine = [&](std::size_t end) {
        // A break beyond start means that at least one whole word fits, so the line ends there.
        // Without one, the word itself has to be cut.
        if (lastBreak > start) {
            lines.emplace_back(text.substr(start, lastBreak - start));
            start = lastBreak;
        } else {
            breakWord(end);
        }
    };

    std::size_t p = text.find_first_of(" \n");
    while (p != std::string_view::npos) {
        if (tooWide(start, p)) {
            endLine(p);
            continue; // the same separator again, against the new line
        }
        // A line feed ends the line even when nothing precedes it, so two in a row give an empty
        // line. Unlike a blank, it is not kept in the line.
        if (text[p] == '\n') {
            lines.emplace_back(text.substr(start, p - start));
            start = lastBreak = p + 1;
        } else {
            lastBreak = p + 1;
        }
        p = text.find_first_of(" \n", p + 1);
    }
    // The last word has no separator after it to trigger the check above, and it may need several
    // cuts.
    while (tooWide(start, text.size()))
        endLine(text.size());
    // This runs even for an empty rest, so the result holds at least one line.
    lines.emplace_back(text.substr(start));
    return lines;
}

// --- wxPD_Text ---

std::unique_ptr<wxPartDecal> wxPD_Text::CreateEmpty()
{
    return std::make_unique<wxPD_Text>(Point{}, "", "", 0, 0, 0);
}

wxPD_Text::wxPD_Text(Point position, std::string name, std::string text, int sizeIndex, int backgroundIndex,
                     int foregroundIndex)
    : wxPartDecal(position, std::move(name), std::move(text))
{
    SetTypeKeyword(kKeyword);
    // An index out of range is refused by its setter and leaves the member at 0. The layout comes
    // last because it depends on the size index.
    SetSizeIndex(sizeIndex);
    SetBackground(backgroundIndex);
    SetForeground(foregroundIndex);
    UpdateLayout();
}

DecalAction wxPD_Text::OnMouse(DecalMouse event)
{
    return event == DecalMouse::RightDown ? DecalAction::Edit : DecalAction::None;
}

bool wxPD_Text::SetSizeIndex(int index)
{
    if (index < 0 || index >= kTextSizeCount)
        return false;
    sizeIndex_ = index;
    return true;
}

bool wxPD_Text::SetBackground(int index)
{
    if (index < 0 || index >= kTextBackgroundCount)
        return false;
    backgroundIndex_ = index;
    return true;
}

bool wxPD_Text::SetForeground(int index)
{
    if (index < 0 || index >= kTextForegroundCount)
        return false;
    foregroundIndex_ = index;
    return true;
}

// The widest line sets the width. Size index 1 means 10 points, so two lines are (10 + 2) * 2 = 24
// pixels high.
void wxPD_Text::UpdateLayout()
{
    lines_.clear();
    for (std::string_view line : SplitFields(GetText(), '\\'))
        lines_.emplace_back(line);
    int width = 0;
    for (const std::string& line : lines_)
        width = std::max(width, CurrentTextMeasurer().TextWidth(line, GetPointSize()));
    SetSize({width, (GetPointSize() + 2) * static_cast<int>(lines_.size())});
}

std::string wxPD_Text::SaveRecord() const
{
    // Texts are always stored with orientation 0; commas and "%" in the text are escaped.
    const Point p = GetPosition();
    // The text goes last so that LoadRecord can take everything after the eighth comma as text.
    // Size 2, foreground 3 and background 6 are written as "2,3,6".
    return GetTypeKeyword() + "," + GetName() + "," + std::to_string(p.x) + "," + std::to_string(p.y) + ",0," +
        std::to_string(sizeIndex_) + "," + std::to_string(foregroundIndex_) + "," + std::to_string(backgroundIndex_) +
        "," + EscapeRecordText(GetText());
}

bool wxPD_Text::LoadRecord(const RecordLine& record, std::string& problem)
{
    // Older files wrote the text unescaped, so everything after the eighth comma is the
    // text, commas included; an empty text leaves nothing after that comma.
    if (!LoadBaseFields(record, 8, std::numeric_limits<std::size_t>::max(), problem))
        return false;
    const auto text = record.AfterComma(8);
    const auto size = ReadBoundedNumber(record.Field(5), 0, kTextSizeCount - 1);
    const auto foreground = ReadBoundedNumber(record.Field(6), 0, kTextForegroundCount - 1);
    const auto background = ReadBoundedNumber(record.Field(7), 0, kTextBackgroundCount - 1);
    // A record that stops after the background has no eighth comma and is refused here; one that
    // ends with that comma holds an empty text and passes.
    if (!text) {
        problem = Tr("the text field is missing");
        return false;
    }
    if (!size || !foreground || !background) {
        problem = Tr("text size or colour out of range");
        return false;
    }
    // All values are checked by now, so these setters cannot refuse, and a bad colour never leaves
    // a new size behind. SetText must precede UpdateLayout, which splits the stored text.
    SetSizeIndex(*size);
    SetForeground(*foreground);
    SetBackground(*background);
    SetText(UnescapeRecordText(*text));
    UpdateLayout();
    return true;
}

// --- wxPD_Balloon ---

wxPD_Balloon::wxPD_Balloon(Point position, std::string name, std::string text)
    : wxPartDecal(position, std::move(name), std::move(text)), lines_(WrapText(GetText(), kWrapWidth, kPointSize))
{
    SetTypeKeyword(kKeyword);
    // Three lines give (8 + 2) * 3 + 20 = 50 pixels of height. The width is fixed at 20 more than
    // the wrap width.
    SetSize({140, (kPointSize + 2) * static_cast<int>(lines_.size()) + 20});
}

bool wxPD_Balloon::LoadRecord(const RecordLine&, std::string& problem)
{
    problem = Tr("balloons are not stored");
    return false;
}

} // namespace qvx::app::sw

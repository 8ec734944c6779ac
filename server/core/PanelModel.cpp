/*
 * Holds the values behind the status panel and turns them into the texts, colour flag and geometry
 * needed to draw it. The setters only store values, except that SetSignals and SetItemText write a
 * text directly. TakeShownChange is the step before drawing: it rebuilds the texts of the current
 * page through UpdateTexts and tells whether the picture differs from the last one. The free
 * functions at the end place the fields and shrink a font until its text fits.
 */
#include "server/core/PanelModel.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace qvx::server {

// Uses at most eight names, bit i of the mask for name i, each cut at its first '|'. Mask 5 with
// "TX|x", "RX" and an empty name gives "TX ", "------ " and six blanks. No page writes text 5, so
// the line stays until it is set again.
void PanelModel::SetSignals(const std::vector<std::string>& names, int mask)
{
    mask_ = mask;
    std::string line;
    const std::size_t count = std::min<std::size_t>(8, names.size());
    for (std::size_t i = 0; i < count; ++i) {
        if (!(mask & (1 << i)))
            line += "------ ";
        else if (names[i].empty())
            line += "      ";
        else
            line += names[i].substr(0, names[i].find('|')) + " ";
    }
    texts_[5] = line;
}

void PanelModel::SetMeasuredBitRate(int rate)
{
    // Zero means no current reading; the last real one is kept for BitRateText to show in grey.
    measured_ = rate;
    if (rate != 0)
        lastMeasured_ = rate;
}

void PanelModel::SetRecordState(int state, int now)
{
    // Going on from a pause (2) keeps the start second and the last reading; any other way into
    // state 3 begins a new run.
    if (state == 3 && recordState_ != 2) {
        startSecond_ = now;
        lastMeasured_ = 0;
    }
    recordState_ = state;
}

void PanelModel::ShowOpenedRecord(int lengthSeconds)
{
    recordLength_ = lengthSeconds;
    // A run time of zero makes UpdateTexts show the record length instead.
    runSeconds_ = 0;
    measured_ = 0;
    lastMeasured_ = 0;
}

void PanelModel::SetCounts(int a, int b, int c)
{
    dataA_ = a;
    dataB_ = b;
    // Summed wide: three counters near their limit do not overflow.
    events_ = std::int64_t{a} + b + c;
}

void PanelModel::SetGapsFifo(int gaps, int fifo)
{
    gaps_ = gaps;
    fifo_ = fifo;
}

// An index out of range is ignored. Texts 0 to 4 last only until the next UpdateTexts, which
// writes them on every page.
void PanelModel::SetItemText(int index, std::string text)
{
    if (index >= 0 && index < kItemCount)
        texts_[static_cast<std::size_t>(index)] = std::move(text);
}

std::string PanelModel::TimeText(int seconds)
{
    char text[32];
    // 3725 seconds give "01:02:05"; from 100 hours on the first field grows wider.
    std::snprintf(text, sizeof text, "%02i:%02i:%02i", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

std::string PanelModel::DeviationText(int value, int nominal)
{
    try {
        // The nominal rate must not be zero, which BitRateText rules out first. showpos comes
        // after the value, so only the deviation gets a sign: 9650 against 9600 gives "Mete: 9650
        // +0.5%".
        std::ostringstream out;
        out << "Mete: " << value << ' ' << std::fixed << std::setprecision(1) << std::showpos
            << (static_cast<double>(value) - nominal) / nominal * 100.0 << '%';
        return out.str();
    } catch (const std::runtime_error&) {
        return "Mete: < ! >";
    }
}

std::string PanelModel::BitRateText()
{
    meterGrey_ = false;
    if (nominal_ == 0)
        return "Mete: " + std::to_string(measured_);
    if (measured_ != 0) {
        // More than half the nominal rate away is out of range: at 9600, a reading of 14400 still
        // shows +50.0% and 14401 shows "Out!". The wide type keeps the difference from
        // overflowing.
        if (std::abs(static_cast<long long>(measured_) - nominal_) > (nominal_ >> 1))
            return "Mete: " + std::to_string(measured_) + " Out!";
        return DeviationText(measured_, nominal_);
    }
    if (lastMeasured_ != 0) {
        meterGrey_ = true;
        return DeviationText(lastMeasured_, nominal_);
    }
    return "Mete: < ? >";
}

std::string PanelModel::LinkText() const
{
    return link_ == 1 ? "Master" : link_ == 2 ? "Slave" : "";
}

void PanelModel::UpdateTexts(int now)
{
    if (recordState_ == 3)
        runSeconds_ = now - startSecond_;
    const std::string run = TimeText(runSeconds_ != 0 ? runSeconds_ : recordLength_);
    auto counted = [](const char* label, bool on, std::int64_t value) {
        return std::string(label) + (on ? std::to_string(value) : std::string("------"));
    };
    switch (page_) {
        case 1:
            texts_[0] = TimeText(recordLength_);
            texts_[1] = connection_;
            texts_[2] = BitRateText();
            // Shown when either data channel is on (0x100 or 0x200); the sum is made in 64 bits so
            // that two large counters do not overflow.
            texts_[3] = counted("Data: ", (mask_ & 0x300) != 0, std::int64_t{dataA_} + dataB_);
            texts_[4] = "Events: " + std::to_string(events_);
            break;
        case 2:
            texts_[0] = run;
            texts_[1] = serial_.empty() ? std::string("Offline Mode") : serial_;
            texts_[2] = serial_.empty() ? "Link: Unused" : "Link: USB";
            // This page does not call BitRateText, so a grey flag left by another page must be
            // cleared here.
            meterGrey_ = false;
            texts_[3] = "Gaps: " + std::to_string(gaps_);
            texts_[4] = "Fifo: " + std::to_string(fifo_);
            break;
        default:
            texts_[0] = run;
            texts_[1] = connection_;
            texts_[2] = BitRateText();
            texts_[3] = counted("Data A: ", (mask_ & 0x100) != 0, dataA_);
            texts_[4] = counted("Data B: ", (mask_ & 0x200) != 0, dataB_);
            break;
    }
}

bool PanelModel::TakeShownChange(int now, int markerX)
{
    UpdateTexts(now);
    // The line feeds keep the fields apart. The grey flag is included because a live and a
    // remembered reading can give the same text.
    std::string state;
    for (const std::string& text : texts_)
        state.append(text).push_back('\n');
    state += std::to_string(recordState_) + ' ' + std::to_string(link_) + ' ' + std::to_string(meterGrey_) + ' ' +
        std::to_string(markerX);
    if (state == drawnState_)
        return false;
    // Stored at once, so each change is reported one time only and the caller must draw when it
    // gets true.
    drawnState_ = std::move(state);
    return true;
}

std::array<PanelRect, PanelModel::kItemCount> PlacePanelItems(int width, int height, int timePointSize)
{
    // A panel of 316 by 64 gives r = 20 and c = 100: two columns of two fields start at 84 and
    // 212, and the last field lies across the bottom at 44. A time size of 16 puts the first field
    // at (40 - 1 - 16) >> 1 = 11, centred over the upper two rows.
    const int r = (height - 4) / 3;
    const int c = (width - 16) / 3;
    return {{
        {28, (2 * r - 1 - timePointSize) >> 1, c - 21, timePointSize},
        {c - 16, 2, c - 1, r - 1},
        {c - 16, r + 2, c - 1, r - 1},
        {2 * c + 12, 2, c - 1, r - 1},
        {2 * c + 12, r + 2, c - 1, r - 1},
        {8, 2 * r + 4, 3 * c - 1, r - 1},
    }};
}

int FillMarkerX(const PanelRect& bar, double fraction)
{
    // Rounds down: a bar at 8 with width 299 and fraction 0.5 gives 8 + 149 = 157.
    return bar.x + static_cast<int>(bar.width * fraction);
}

int PanelFieldRoom(const std::array<PanelRect, PanelModel::kItemCount>& rects, int index, int panelWidth)
{
    // The index is not checked and must name one of the rectangles.
    const PanelRect& r = rects[static_cast<std::size_t>(index)];
    constexpr int kGap = 4;
    switch (index) {
        case 0: return std::max(r.width, rects[1].x - r.x - kGap);
        case 1:
        // Text may run on into the free space before the next column: with fields at 84 and 212
        // the room is 212 - 84 - 4 = 124 instead of 99.
        case 2: return std::max(r.width, rects[3].x - r.x - kGap);
        case 3:
        case 4: return panelWidth - 8 - r.x - 2;
        default: return r.width;
    }
}

int FittingPointSize(int pointSize, int room, const std::function<int(int)>& widthAt)
{
    int size = pointSize;
    // Stops at the smallest size even if the text is still too wide; a size already at or below it
    // comes back unmeasured.
    while (size > kMinPanelPointSize && widthAt(size) > room)
        --size;
    return size;
}

} // namespace qvx::server

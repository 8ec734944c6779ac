#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qvx::server {

// What the status panel shows, without a window: the values the main window
// pushes in and the texts of the six fields for each of the three pages. The
// panel window draws these texts on its timer.
class PanelModel {
public:
    static constexpr int kItemCount = 6;
    static constexpr int kPageCount = 3;

    explicit PanelModel(std::string serialText = {}) : serial_(std::move(serialText)) {}

    // The setters store only.
    void SetSignals(const std::vector<std::string>& names, int mask);
    void SetConnectionText(std::string text) { connection_ = std::move(text); }
    const std::string& ConnectionText() const { return connection_; }
    void SetNominalBitRate(int rate) { nominal_ = rate; }
    void SetMeasuredBitRate(int rate);
    // `now` is the seconds clock: a start from the stopped state restarts the
    // running time and forgets the last measured rate, a start after a pause
    // keeps counting from the first start.
    void SetRecordState(int state, int now);
    void SetLinkState(int link) { link_ = link; }
    void SetCounts(int a, int b, int c);
    void SetGapsFifo(int gaps, int fifo);
    void SetRecordLength(int seconds) { recordLength_ = seconds; }
    // A record or project was opened: the time is that record's length and
    // the meter waits for a new reading (the last recording's are gone).
    void ShowOpenedRecord(int lengthSeconds);
    void SetFillLevel(double fraction) { fill_ = fraction; }
    void SetItemText(int index, std::string text);

    // A right click: the next page, 0 after 2.
    void NextPage() { page_ = (page_ + 1) % kPageCount; }
    int Page() const { return page_; }
    int RecordState() const { return recordState_; }
    // While a recording runs the panel changes by itself (the spinner turns,
    // the running time counts) and is drawn at its own pace; otherwise only
    // a new value changes it.
    bool MovesByItself() const { return recordState_ == 3; }
    int LinkState() const { return link_; }
    double FillLevel() const { return fill_; }

    // Rebuilds the texts of items 0 to 4 for the page at clock reading `now`.
    void UpdateTexts(int now);
    const std::string& ItemText(int index) const { return texts_[static_cast<std::size_t>(index)]; }
    // The meter text is grey while it shows the last value instead of a new one.
    bool MeterIsGrey() const { return meterGrey_; }
    // "Master", "Slave" or nothing.
    std::string LinkText() const;

    // Whether the panel must be drawn again at clock reading `now` with the
    // fill marker at `markerX`: true once for each change of what it shows
    // (a text, the record or link state, the meter's grey, the marker),
    // false while all of it stays as it was last drawn, recording or not.
    bool TakeShownChange(int now, int markerX);

    static std::string TimeText(int seconds);
    static std::string DeviationText(int value, int nominal);
    std::string BitRateText();

private:
    std::string serial_;
    std::string connection_;
    std::array<std::string, kItemCount> texts_;
    int page_ = 0;
    int recordState_ = 1;
    int link_ = 3;
    double fill_ = 0.0;
    int runSeconds_ = 0;
    int recordLength_ = 0;
    int startSecond_ = 0;
    int measured_ = 0;
    int lastMeasured_ = 0;
    int nominal_ = 0;
    int dataA_ = 0;
    int dataB_ = 0;
    std::int64_t events_ = 0;
    int gaps_ = 0;
    int fifo_ = 0;
    int mask_ = 0;
    bool meterGrey_ = false;
    std::string drawnState_; // what the panel showed when last drawn
};

// The six field rectangles of a panel of the given size (x, y, width, height).
struct PanelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PanelRect&, const PanelRect&) = default;
};
std::array<PanelRect, PanelModel::kItemCount> PlacePanelItems(int width, int height, int timePointSize);
// The fill marker's x on the bar of a field.
int FillMarkerX(const PanelRect& bar, double fraction);

// The width a field's text may take: up to the next column for the left and
// middle fields (their rectangles are narrower than the gap to it), up to
// the frame's right edge for the right column, its rectangle otherwise.
int PanelFieldRoom(const std::array<PanelRect, PanelModel::kItemCount>& rects, int index, int panelWidth);

// The point size a field's text is drawn at: its own, or smaller while the
// text (measured by widthAt for a point size) would not fit the room, down to
// kMinPanelPointSize. The panel's face is not on every system, and a wider
// fallback face would run a field into its neighbour.
inline constexpr int kMinPanelPointSize = 6;
int FittingPointSize(int pointSize, int room, const std::function<int(int pointSize)>& widthAt);

} // namespace qvx::server

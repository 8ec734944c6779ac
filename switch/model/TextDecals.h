#pragma once

#include "switch/model/PartDecal.h"

#include <vector>

namespace qvx::app::sw {

// The text part's colours, by the indexes of its record and of the text dialog.
// Background 0 ("None") is not drawn.
inline constexpr int kTextBackgroundCount = 9;
inline constexpr int kTextForegroundCount = 8;
inline constexpr int kTextSizeCount = 4;
extern const Rgb kTextBackgrounds[kTextBackgroundCount];
extern const Rgb kTextForegrounds[kTextForegroundCount];

// Free text: lines separated by "\" in one string, in one of four sizes, with a
// foreground colour and an optional background.
class wxPD_Text : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "TEXT";
    static std::unique_ptr<wxPartDecal> CreateEmpty();

    // The record holds size, foreground, background and text in that order; this
    // constructor takes the background before the foreground.
    wxPD_Text(Point position, std::string name, std::string text, int sizeIndex, int backgroundIndex,
              int foregroundIndex);

    wxPartDecal* GetUpstreamDecal() const override { return nullptr; }
    // A right press asks the frame to edit the text.
    DecalAction OnMouse(DecalMouse event) override;
    std::string SaveRecord() const override;
    bool LoadRecord(const RecordLine& record, std::string& problem) override;

    // Stores the text; the layout follows with UpdateLayout.
    void SetText(std::string text) { SetFreeText(std::move(text)); }
    int GetSizeIndex() const { return sizeIndex_; }
    // Each setter refuses an index beyond its table and keeps the old value.
    bool SetSizeIndex(int index);
    int GetBackground() const { return backgroundIndex_; }
    bool SetBackground(int index);
    int GetForeground() const { return foregroundIndex_; }
    bool SetForeground(int index);
    // 8, 10, 12 or 14 for the size indexes 0 to 3.
    int GetPointSize() const { return 2 * sizeIndex_ + 8; }
    const std::vector<std::string>& GetLines() const { return lines_; }
    // Splits the text into its lines and measures the size again.
    void UpdateLayout();

protected:
    int FlipOrientation() const override { return 0; }

private:
    std::vector<std::string> lines_;
    int sizeIndex_ = 0;
    int backgroundIndex_ = 0;
    int foregroundIndex_ = 0;
};

// The message the canvas shows where it found a signal loop; never stored.
class wxPD_Balloon : public wxPartDecal {
public:
    static constexpr const char* kKeyword = "BALLOON";
    static constexpr int kPointSize = 8;
    static constexpr int kWrapWidth = 120;

    wxPD_Balloon(Point position, std::string name, std::string text);

    wxPartDecal* GetUpstreamDecal() const override { return nullptr; }
    // Any mouse event asks the canvas to remove the balloon.
    DecalAction OnMouse(DecalMouse) override { return DecalAction::Remove; }
    std::string SaveRecord() const override { return {}; }
    bool LoadRecord(const RecordLine& record, std::string& problem) override;

    // The wrapped lines; the first is the underlined heading.
    const std::vector<std::string>& GetLines() const { return lines_; }

protected:
    int FlipOrientation() const override { return 0; }

private:
    std::vector<std::string> lines_;
};

// Wraps text at blanks and line feeds to lines no wider than width in the sans-serif
// font of that point size; a word wider than a line is broken at the line width.
std::vector<std::string> WrapText(std::string_view text, int width, int pointSize);

} // namespace qvx::app::sw

#pragma once

#include <wx/bitmap.h>
#include <wx/graphics.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class wxDC;

namespace qvx::app::dataview {

// Pictures of drawn cells, each made once per look and then only copied: a
// cell's text drawn by the toolkit costs a text layout every time, a copy of
// its picture next to nothing. A look is whatever decides the pixels (the
// caller's key: text, colours, size); the store forgets everything when it
// is full or the font changes.
class CellImages {
public:
    static constexpr std::size_t kMaxImages = 4096;

    struct Picture {
        wxBitmap bitmap;
        wxSize size;
        // Its pixels row by row in cairo's format `format`, to be copied as
        // they are; empty when they cannot be read or are not opaque.
        std::vector<std::uint32_t> pixels;
        int format = -1;
        // The picture for drawing through a context, made on first use.
        wxGraphicsBitmap graphics;
    };

    // The picture of `key`, `size` pixels; missing, `draw` makes it into a
    // context whose (0, 0) is the picture's top left.
    Picture& Get(const std::string& key, const wxSize& size, const std::function<void(wxDC&)>& draw);
    void Clear() { images_.clear(); }
    std::size_t Count() const { return images_.size(); }
    // The pictures made so far.
    std::size_t Made() const { return made_; }

private:
    std::unordered_map<std::string, Picture> images_;
    std::size_t made_ = 0;
};

} // namespace qvx::app::dataview

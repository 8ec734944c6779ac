#include "views/data/dump/CellImages.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>

namespace qvx::app::dataview {

const wxGraphicsBitmap& CellImages::Get(wxGraphicsContext& target, const std::string& key, const wxSize& size,
                                        const std::function<void(wxDC&)>& draw)
{
    if (auto found = images_.find(key); found != images_.end())
        return found->second;
    if (images_.size() >= kMaxImages)
        images_.clear();
    wxBitmap picture(std::max(1, size.x), std::max(1, size.y));
    {
        wxMemoryDC dc(picture);
        draw(dc);
        dc.SelectObject(wxNullBitmap);
    }
    ++made_;
    return images_.emplace(key, target.CreateBitmap(picture)).first->second;
}

} // namespace qvx::app::dataview

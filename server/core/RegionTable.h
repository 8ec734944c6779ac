#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qvx::common {
class LogInfo;
}

namespace qvx::server {

// The eight regions of the record information as the main window edits them
// for the views (a view adds one) and for the regions dialog (rename, show,
// delete, jump). Every change raises the settings counter, a jump the sync
// counter, so the views reload.

// What the regions dialog shows of one defined slot.
struct RegionBookmark {
    int slot = 0;
    bool visible = false;
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::string name;
};

// The regions dialog's actions; 3 is not used.
enum BookmarkAction {
    kBookmarkSetVisible = 1,
    kBookmarkRename = 2,
    kBookmarkGotoStart = 4,
    kBookmarkGotoEnd = 5,
    kBookmarkRemove = 6,
};

// The largest name a region slot holds, in bytes of UTF-8.
inline constexpr std::size_t kRegionNameBytes = 254;

// The first free slot gets the range and the name "Region<slot + 1>"; -1 when
// all eight are used (nothing changes).
int AddRegion(common::LogInfo& info, std::int64_t start, std::int64_t end, bool visible);

// The defined slots in slot order.
std::vector<RegionBookmark> DefinedRegions(const common::LogInfo& info);

// A name cut to what a slot holds, on a character boundary.
std::string StorableRegionName(const std::string& name);

struct RegionActionResult {
    bool applied = false;
    // Set when a rename was refused (the old name stays): tell the user.
    std::string refusal;
};
// One action of the dialog for region number 1..8 (slot number - 1); other
// numbers and actions change nothing.
RegionActionResult ApplyRegionAction(common::LogInfo& info, int number, int action, bool value,
                                     const std::string& text);

// Publishes the time as both sync events (type 2), one step of the sync counter.
void GotoRegionTime(common::LogInfo& info, std::int64_t time);

// Where the regions dialog, which is only ever shown and hidden, goes when it
// is shown. GNOME moves such a dialog down by its title bar on every show
// again, so it is put back where it was hidden. Before the first hide there
// is no such place: the first show keeps the toolkit's placement.
class ReshowPlacement {
public:
    static constexpr int kGnomeTitleBar = 27;
    struct Position {
        int x = 0;
        int y = 0;
        friend bool operator==(const Position&, const Position&) = default;
    };
    void Hidden(Position where)
    {
        hidden_ = where;
        known_ = true;
    }
    // The move after a show on this desktop ("XDG_CURRENT_DESKTOP"), or none.
    std::optional<Position> AfterShow(const std::string& desktop) const;

private:
    Position hidden_;
    bool known_ = false;
};

} // namespace qvx::server

// Application constants, colour blending, region shading, the application
// pictures and the display clamp of window geometry.

#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/WindowGeometry.h"
#include "libqvxcommon/gui/AppBitmap.h"
#include "libqvxcommon/gui/ColourBlend.h"
#include "libqvxcommon/gui/EventColourTable.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/display.h>
#include <wx/filename.h>
#include <wx/imagpng.h>

#include <memory>

using namespace qvx::common;

namespace {

// Clears the new object explicitly, so that the tests do not rest on what its constructor leaves.
std::unique_ptr<LogInfo> ClearedInfo()
{
    auto info = std::make_unique<LogInfo>();
    info->Clear();
    return info;
}

// Sets the timestamp alone, the one property that the region checks below vary.
LogEvent EventAt(std::uint64_t t)
{
    LogEvent e;
    e.SetTimestamp(t);
    return e;
}

} // namespace

TEST(AppConstants, TextsAndColours)
{
    const AppConstants& c = AppConstants::Instance();
    // Both calls must return the same object, hence the comparison of addresses.
    EXPECT_EQ(&c, &AppConstants::Instance());
    const std::pair<wxString, const char*> texts[] = {
        {c.ProjectExtension(), "qvxprj"},       {c.RecordExtension(), "qvxlog"},
        {c.TemplateExtension(), "qvxtml"},      {c.SettingsExtension(), "qvxini"},
        {c.DrawingExtension(), "qvxdrw"},       {c.DefaultsFolder(), "Defaults"},
        {c.TemplatesFolder(), "Templates"},     {c.ModulesFolder(), "Modules"},
        {c.DataViewName(), "DataView"},         {c.EventViewName(), "EventView"},
        {c.ProtocolViewName(), "ProtocolView"}, {c.SignalViewName(), "SignalView"},
        {c.SwitchEditorName(), "SwitchEditor"},
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(text, expected);
    EXPECT_EQ(c.CyanColour(), wxColour(0, 255, 255));
    EXPECT_EQ(c.OrangeColour(), wxColour(255, 128, 0));
    EXPECT_EQ(c.YellowColour(), wxColour(255, 255, 0));
    EXPECT_EQ(c.MagentaColour(), wxColour(255, 0, 255));
    EXPECT_EQ(c.LimeColour(), wxColour(128, 255, 0));
    EXPECT_EQ(GetRegionColour(0), wxColour(255, 210, 213));
    EXPECT_EQ(GetRegionColour(7), wxColour(255, 237, 148));
    // Index 7 still has a colour; index 8 gives an invalid one instead of throwing.
    EXPECT_FALSE(GetRegionColour(8).IsOk());
}

// The expected values fit integer arithmetic in whole percent: each channel is (first * (100 - p)
// + second * p) / 100, with the fraction cut.
TEST(ColourBlend, Rule)
{
    const wxColour white(255, 255, 255), region0(255, 210, 213);
    // Green is (255 + 210) / 2 = 232.5, cut to 232; blue is (255 + 213) / 2 = 234.
    EXPECT_EQ(BlendColours(white, region0, 0.5f), wxColour(255, 232, 234));
    EXPECT_EQ(BlendColours(white, region0, 0.0f), white);
    EXPECT_EQ(BlendColours(white, region0, 1.0f), region0);
    // 0.999 uses p = 99.
    EXPECT_EQ(BlendColours(wxColour(0, 0, 0), wxColour(200, 100, 100), 0.999f), wxColour(198, 99, 99));
    // Factors outside 0 to 1 are clamped: 7 acts like 1, and -1 like 0.
    EXPECT_EQ(BlendColours(white, region0, 7.0f), region0);
    EXPECT_EQ(BlendColours(white, region0, -1.0f), white);
}

TEST(ColourBlend, Images)
{
    wxImage picture(4, 2);
    picture.SetRGB(wxRect(0, 0, 4, 2), 200, 0, 100);
    // At one half, red goes from 200 to 100, green rises from 0 to 100 and blue falls from 100 to
    // 50.
    const wxImage blended = wxAlphaBlendImage(picture, wxColour(0, 200, 0), 0.5f);
    ASSERT_TRUE(blended.IsOk());
    EXPECT_EQ(blended.GetRed(3, 1), 100);
    EXPECT_EQ(blended.GetGreen(3, 1), 100);
    EXPECT_EQ(blended.GetBlue(3, 1), 50);
    EXPECT_EQ(picture.GetRed(3, 1), 200); // the source stays as it was

    const wxBitmap bitmap(picture);
    // The rectangle asks for ten columns from x 1 on, but the bitmap is 4 x 2, so 3 columns and 2
    // rows remain.
    const wxImage part = wxAlphaBlendImage(bitmap, wxRect(1, 0, 10, 10), wxColour(128, 128, 128), 0.2f);
    ASSERT_TRUE(part.IsOk());
    EXPECT_EQ(part.GetWidth(), 3); // clipped to the bitmap
    EXPECT_EQ(part.GetHeight(), 2);
    // 80 percent of 200 plus 20 percent of 128 is 18560 / 100, which is 185 in integers.
    EXPECT_EQ(part.GetRed(0, 0), (80 * 200 + 20 * 128) / 100);
    // A rectangle that misses the bitmap altogether gives an invalid image, not an empty one.
    EXPECT_FALSE(wxAlphaBlendImage(bitmap, wxRect(20, 20, 5, 5), *wxBLACK, 0.5f).IsOk());
}

// The regions change after the table is built. Colour queries follow such changes at once, while
// RegionCopy() shows them only after Update().
TEST(EventColourTable, ShadesVisibleRegionsLive)
{
    auto info = ClearedInfo();
    EventColourTable table(*info, wxColour(174, 211, 255), 0.5f);
    EXPECT_FALSE(table.ColourForEvent(EventAt(5), false).IsOk());

    info->Region(0).Set(10, 20, 1);
    info->Region(2).Set(15, 30, 0); // defined, not visible
    EXPECT_EQ(table.ColourForEvent(EventAt(20), false), wxColour(255, 232, 234)); // end included
    // 25 lies only in region 2 (15 to 30), which is still hidden, and 21 is just past the end of
    // region 0.
    EXPECT_FALSE(table.ColourForEvent(EventAt(25), false).IsOk());
    EXPECT_FALSE(table.ColourForEvent(EventAt(21), false).IsOk());

    info->Region(2).SetVisible(1);
    // Timestamp 16 lies in both regions. The blends stack in index order, each on the result
    // before it, so swapping them would give another colour.
    const wxColour both = BlendColours(BlendColours(*wxWHITE, GetRegionColour(0), 0.5f), GetRegionColour(2), 0.5f);
    EXPECT_EQ(table.ColourForEvent(EventAt(16), false), both);
    // Timestamp 5 lies in no region; the flag alone brings in the colour that the constructor was
    // given, at its factor of 0.5.
    EXPECT_EQ(table.ColourForEvent(EventAt(5), true), BlendColours(*wxWHITE, wxColour(174, 211, 255), 0.5f));

    const wxColour base(100, 100, 100);
    // Here the blend starts from the caller's colour instead of white; 12 lies in region 0 only.
    EXPECT_EQ(table.BlendForEvent(EventAt(12), base), BlendColours(base, GetRegionColour(0), 0.5f));
    // Outside the regions the result is invalid, not the unchanged base colour, so a caller has to
    // check IsOk().
    EXPECT_FALSE(table.BlendForEvent(EventAt(40), base).IsOk());

    // The copy still dates from before Region(0).Set().
    EXPECT_FALSE(table.RegionCopy(0).IsDefined());
    table.Update();
    EXPECT_TRUE(table.RegionCopy(0).IsDefined());
    EXPECT_EQ(table.RegionCopy(2).End(), 30);
    EXPECT_THROW(table.RegionCopy(8), std::out_of_range);
}

TEST(AppBitmap, FiveSizes)
{
    const int sizes[] = {32, 48, 64, 128, 256};
    for (int i = 0; i < 5; ++i) {
        const wxBitmap bitmap = CreateAppBitmap(i);
        ASSERT_TRUE(bitmap.IsOk()) << i;
        EXPECT_EQ(bitmap.GetWidth(), sizes[i]);
        EXPECT_EQ(bitmap.GetHeight(), sizes[i]);
        const wxImage image = CreateAppImage(i);
        ASSERT_TRUE(image.HasAlpha());
        EXPECT_EQ(image.GetAlpha(0, 0), 0); // transparent corner
        EXPECT_EQ(image.GetAlpha(sizes[i] / 2, sizes[i] / 2), 255); // opaque tile
    }
    // The valid indexes are 0 to 4; one past either end gives an invalid bitmap.
    EXPECT_FALSE(CreateAppBitmap(5).IsOk());
    EXPECT_FALSE(CreateAppBitmap(-1).IsOk());
    EXPECT_EQ(CreateAppIconBundle().GetIconCount(), 5u);

    // Saving needs a registered PNG handler. Another test in the same process may have added it
    // already, and AddHandler() takes ownership of the new one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    // With wxPATH_MKDIR_FULL missing parents are created and an existing folder is no error.
    wxFileName::Mkdir(wxString::FromUTF8(qvx::testsupport::TestOutputFolder()), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(CreateAppImage(4).SaveFile(
        wxString::FromUTF8(qvx::testsupport::TestOutputFolder()) + "/app-picture-256.png", wxBITMAP_TYPE_PNG));
}

TEST(WindowGeometry, ClampsToTheDisplay)
{
    const wxSize display = wxGetDisplaySize();
    // The positions below are derived from the display's width, so a missing or tiny display must
    // stop the test here.
    ASSERT_GT(display.GetWidth(), 100);
    WindowGeometry g;
    ASSERT_TRUE(g.FromArgument(wxString("800x600+99999+10")));
    // An x beyond the screen is pulled back to 60 pixels before the right edge, for example to
    // 1220 on a display 1280 wide; y fits and stays 10.
    EXPECT_EQ(g.Position(), wxPoint(display.GetWidth() - 60, 10));
    EXPECT_EQ(g.Size(), wxSize(std::min(800, display.GetWidth()), std::min(600, display.GetHeight())));
    // A negative offset is refused, and the failed parse leaves g invalid although the one before
    // succeeded.
    EXPECT_FALSE(g.FromArgument(wxString("800x600+-5+10")));
    EXPECT_FALSE(g.IsValid());
    const WindowGeometry built(wxPoint(3, 4), wxSize(50, 60));
    EXPECT_TRUE(built.IsValid());
    EXPECT_EQ(built.ToText(), "50x60+3+4");
    EXPECT_EQ(WindowGeometry::ClampToDisplay({5, 5, 100000, 10}).width, display.GetWidth());
}

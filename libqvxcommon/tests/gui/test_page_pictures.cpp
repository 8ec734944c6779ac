// The settings page pictures of the signal view, which the switch editor
// shows too; the three are written side by side to the test output folder.
#include "libqvxcommon/gui/SignalPageBitmap.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <filesystem>

using namespace qvx::app::signal;

namespace {

// Creates the folder on demand. An existing folder is no error for create_directories, so repeated
// runs write into the same place.
std::filesystem::path OutputFolder()
{
    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_dialogs";
    std::filesystem::create_directories(folder);
    return folder;
}

} // namespace

TEST(SignalSettingsPageBitmap, ThreeDistinctPicturesOnATransparentGroundAndNoneForOtherKinds)
{
    wxInitAllImageHandlers();
    // The strip is three squares wide and one high, so the picture of kind 2 is pasted at twice
    // the square size from the left.
    wxImage strip(3 * kSignalPageBitmapSize, kSignalPageBitmapSize);
    strip.InitAlpha();
    std::vector<wxImage> pictures;
    for (int kind = 0; kind < 3; ++kind) {
        const wxBitmap bitmap = SignalSettingsPageBitmap(kind);
        ASSERT_TRUE(bitmap.IsOk()) << kind;
        EXPECT_EQ(bitmap.GetSize(), wxSize(48, 48)) << kind;
        const wxImage image = bitmap.ConvertToImage();
        ASSERT_TRUE(image.HasAlpha()) << kind;
        EXPECT_EQ(image.GetAlpha(0, 47), 0) << "a transparent corner, kind " << kind;
        int drawn = 0;
        // Counts the pixels that are not fully transparent. More than 576 of the 2304 must be
        // drawn, so an empty or nearly empty picture fails.
        for (int i = 0; i < 48 * 48; ++i)
            drawn += image.GetAlpha()[i] != 0;
        EXPECT_GT(drawn, 48 * 48 / 4) << kind;
        strip.Paste(image, kind * kSignalPageBitmapSize, 0);
        pictures.push_back(image);
    }
    // Compares the pairs 0-1, 0-2 and 1-2. GetData holds the colour bytes without the alpha, so
    // pictures that differ only in transparency would count as equal here.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            EXPECT_FALSE(std::equal(pictures[a].GetData(), pictures[a].GetData() + 48 * 48 * 3, pictures[b].GetData()))
                << a << " and " << b;
    strip.SaveFile((OutputFolder() / "page_pictures.png").string(), wxBITMAP_TYPE_PNG);

    // -1 and 3 lie just outside the valid kinds 0 to 2.
    for (int kind : {-1, 3, 100})
        EXPECT_FALSE(SignalSettingsPageBitmap(kind).IsOk()) << kind;
}

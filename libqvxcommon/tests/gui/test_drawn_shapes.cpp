// The straight-line shapes of the drawn pictures and the warning sign, read back
// pixel by pixel from the bitmaps they draw.

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "libqvxcommon/gui/DrawnShapes.h"
#include "libqvxcommon/gui/WarningPicture.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"

#include <gtest/gtest.h>
#include <wx/brush.h>
#include <wx/filename.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/pen.h>

#include <string>

using namespace qvx::common;

namespace {

struct Pixel {
    int x;
    int y;
    const char* what;
    unsigned char red, green, blue; // looked at where alpha is 255
    bool opaque; // false: fully transparent
};

void ExpectPixels(const wxImage& image, std::initializer_list<Pixel> pixels)
{
    ASSERT_TRUE(image.HasAlpha());
    for (const Pixel& p : pixels) {
        SCOPED_TRACE(p.what);
        const int alpha = image.GetAlpha(p.x, p.y);
        if (!p.opaque) {
            EXPECT_EQ(alpha, 0) << p.x << "," << p.y;
            continue;
        }
        EXPECT_EQ(alpha, 255) << p.x << "," << p.y;
        EXPECT_EQ(image.GetRed(p.x, p.y), p.red) << p.x << "," << p.y;
        EXPECT_EQ(image.GetGreen(p.x, p.y), p.green) << p.x << "," << p.y;
        EXPECT_EQ(image.GetBlue(p.x, p.y), p.blue) << p.x << "," << p.y;
    }
}

void Save(const wxImage& image, const std::string& name)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxFileName::Mkdir(wxString::FromUTF8(qvx::testsupport::TestOutputFolder()), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    EXPECT_TRUE(image.Scale(image.GetWidth() * 4, image.GetHeight() * 4)
                    .SaveFile(wxString::FromUTF8(qvx::testsupport::TestOutputFolder()) + "/" + name + ".png",
                              wxBITMAP_TYPE_PNG));
}

} // namespace

// A square whose last corner is not the first: the fill covers it, the pen
// draws all four edges (the closing one too), and nothing falls outside.
TEST(DrawnShapes, PolygonIsFilledAndOutlinedAllRound)
{
    const wxImage image = DrawTransparentBitmap(wxSize(20, 20), [](wxGraphicsContext& gc) {
                              gc.SetAntialiasMode(wxANTIALIAS_NONE);
                              gc.SetBrush(wxBrush(wxColour(255, 0, 0)));
                              gc.SetPen(wxPen(wxColour(0, 0, 255), 2));
                              DrawPolygon(gc, {{4, 4}, {16, 4}, {16, 16}, {4, 16}});
                          }).ConvertToImage();
    Save(image, "polygon");
    ExpectPixels(image,
                 {
                     {10, 10, "inside", 255, 0, 0, true},
                     {10, 4, "top edge", 0, 0, 255, true},
                     {16, 10, "right edge", 0, 0, 255, true},
                     {10, 16, "bottom edge", 0, 0, 255, true},
                     {4, 10, "closing edge", 0, 0, 255, true},
                     {1, 1, "outside", 0, 0, 0, false},
                     {18, 18, "outside", 0, 0, 0, false},
                 });
}

// An open line: the pen along its corners, no fill between its ends and no
// closing edge back to the start.
TEST(DrawnShapes, PolylineIsOpenAndUnfilled)
{
    const wxImage image = DrawTransparentBitmap(wxSize(20, 20), [](wxGraphicsContext& gc) {
                              gc.SetAntialiasMode(wxANTIALIAS_NONE);
                              gc.SetBrush(wxBrush(wxColour(255, 0, 0)));
                              gc.SetPen(wxPen(wxColour(0, 0, 255), 2));
                              StrokePolyline(gc, {{4, 4}, {16, 4}, {16, 16}});
                          }).ConvertToImage();
    Save(image, "polyline");
    ExpectPixels(image,
                 {
                     {10, 4, "first edge", 0, 0, 255, true},
                     {16, 10, "second edge", 0, 0, 255, true},
                     {12, 8, "no fill", 0, 0, 0, false},
                     {10, 10, "no closing edge", 0, 0, 0, false},
                 });
}

// The sign of the unsaved-changes questions: a dark triangle with a white mark,
// transparent around it.
TEST(DrawnShapes, WarningSign)
{
    const wxImage image = WarningPicture().ConvertToImage();
    ASSERT_EQ(image.GetSize(), wxSize(48, 45));
    Save(image, "warning-sign");
    ExpectPixels(image,
                 {
                     {24, 20, "the mark's stroke", 255, 255, 255, true},
                     {24, 36, "the mark's dot", 255, 255, 255, true},
                     {15, 38, "the triangle", 70, 70, 70, true},
                     {24, 33, "between stroke and dot", 70, 70, 70, true},
                     {3, 3, "beside the tip", 0, 0, 0, false},
                 });
}

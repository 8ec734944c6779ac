#pragma once
// What every test of the about box checks once it shows: the box fits the
// display's client area, its Close button lies inside it, and the legal
// notice shows whole. "Whole" is judged by the toolkit itself: the label's
// own Pango layout (what GTK draws) and a fresh layout of the same text
// wrapped at the label's allocated width both fit in the label's allocation.
#include "server/dialogs/AboutDialog.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/display.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <string>

namespace qvx::server::testing {

inline constexpr const char* kAboutNotice = "This program is protected by copyright law. Copying or distributing it, "
                                            "in whole or in part, without the permission of VORNIKA is not allowed.";

inline void ExpectWholeAboutBox(wxDialog& about)
{
    const int index = wxDisplay::GetFromWindow(&about);
    const wxRect area = wxDisplay(static_cast<unsigned>(index < 0 ? 0 : index)).GetClientArea();
    const wxRect box = about.GetScreenRect();
    EXPECT_LE(box.height, area.height) << "the box is no taller than the display's client area";
    EXPECT_LE(box.width, area.width) << "nor wider";
    EXPECT_TRUE(area.Contains(box)) << "box " << box.x << "," << box.y << " " << box.width << "x" << box.height
                                    << " in " << area.x << "," << area.y << " " << area.width << "x" << area.height;
    EXPECT_GE(about.GetClientSize().y, about.GetSizer()->GetMinSize().y) << "nothing of the box is cut off";
    if (wxWindow* close = about.FindWindow(wxID_CANCEL)) {
        const wxRect button = close->GetRect();
        EXPECT_LE(button.GetBottom(), about.GetClientSize().y) << "Close is on the box";
    } else {
        ADD_FAILURE() << "no Close button";
    }

    // A value is cut at the box's edge only when the box already fills the
    // display (then it scrolls across).
    const wxWindow* body = about.FindWindow("body");
    ASSERT_NE(body, nullptr);
    const int bodyRight = body->GetScreenRect().GetRight();
    const wxSize content = body->GetSizer()->GetMinSize();
    if (box.width < area.width) {
        EXPECT_GE(body->GetClientSize().x, content.x)
            << "the groups are shown whole across: the body is " << body->GetClientSize().x << " px wide, they need "
            << content.x;
    }
    for (int id = 10002; id <= 10016; ++id) {
        const wxWindow* value = about.FindWindow(id);
        if (id == 10008 || value == nullptr || !GTK_IS_LABEL(value->GetHandle()))
            continue;
        int textWidth = 0, textHeight = 0;
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(value->GetHandle())), &textWidth, &textHeight);
        if (box.width < area.width) {
            EXPECT_LE(value->GetScreenPosition().x + textWidth, bodyRight + 1)
                << "value " << id << " shows whole: " << value->GetLabel() << " (" << textWidth << " px wide at "
                << value->GetScreenPosition().x << ", the box's body ends at " << bodyRight << ")";
        }
    }

    auto* notice = dynamic_cast<wxStaticText*>(about.FindWindow(10017));
    ASSERT_NE(notice, nullptr);
    wxString joined = notice->GetLabel();
    joined.Replace("\n", " ");
    EXPECT_EQ(joined, kAboutNotice) << "every word of the notice";

    GtkWidget* widget = notice->GetHandle();
    ASSERT_TRUE(widget != nullptr && GTK_IS_LABEL(widget));
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    int shownWidth = 0, shownHeight = 0;
    pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(widget)), &shownWidth, &shownHeight);
    EXPECT_GT(allocation.height, 0) << "the notice has a height";
    EXPECT_LE(shownHeight, allocation.height) << "the lines GTK draws fit: " << notice->GetLabel();
    EXPECT_LE(shownWidth, allocation.width) << "and so does the longest: " << notice->GetLabel();

    PangoLayout* wrapped = gtk_widget_create_pango_layout(widget, gtk_label_get_text(GTK_LABEL(widget)));
    pango_layout_set_width(wrapped, allocation.width * PANGO_SCALE);
    pango_layout_set_wrap(wrapped, PANGO_WRAP_WORD);
    int neededWidth = 0, neededHeight = 0;
    pango_layout_get_pixel_size(wrapped, &neededWidth, &neededHeight);
    g_object_unref(wrapped);
    EXPECT_LE(neededHeight, allocation.height)
        << "the text wrapped at the notice's width (" << allocation.width << " px) needs " << neededHeight
        << " px, it has " << allocation.height;
}

} // namespace qvx::server::testing

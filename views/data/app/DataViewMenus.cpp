/*
 * Builds the data view's menu bar and the dump's popup menu from the ids in DataViewCommand.
 * Nothing is handled here: a chosen item arrives as a wxEVT_MENU event with its id at the window
 * that shows the menu. Text after a tab in a label is the item's keyboard shortcut.
 */
#include "views/data/app/DataViewMenus.h"

#include <wx/intl.h>

namespace qvx::app::dataview {

wxMenuBar* CreateDataViewMenuBar()
{
    auto* file = new wxMenu;
    file->Append(kSaveSelection, _("Save selection &As...\tCtrl+S"));
    file->Append(kExportCsv, _("&Export selection as CSV...\tCtrl+E"));
    file->AppendSeparator();
    file->Append(kQuit, _("Quit\tCtrl+Q"));

    auto* edit = new wxMenu;
    edit->Append(kCopy, _("&Copy\tCtrl+C"));
    edit->Append(kFind, _("&Find...\tCtrl+F"));
    edit->Append(kSelectAll, _("Select &all\tCtrl+A"));
    edit->Append(kUnselectAll, _("Unselect &all\tShift+Ctrl+A"));
    edit->Append(kCopyToRegion, _("Copy selection to region\tF4"));
    edit->Append(kCopyFrameToRegion, _("Copy selection as data frame to region\tShift+F4"));

    auto* view = new wxMenu;
    view->Append(kNewWindow, _("New window\tCtrl+Shift+N"));
    view->Append(kGotoAddress, _("Goto address...\tCtrl+G"));
    view->Append(kInspect, _("Show Data Inspector\tCtrl+I"));
    view->AppendSeparator();
    view->Append(kShowRegions, _("Show region dialog"));
    view->AppendSeparator();
    view->Append(kLuaDebugOutput, _("Open Lua debug output\tCtrl+Alt+O"));

    auto* settings = new wxMenu;
    settings->Append(kSettings, _("&Configure Data Monitor..."));

    auto* help = new wxMenu;
    help->Append(kAbout, _("&About Data Monitor..."));
    help->Append(kHelpContents, _("&Contents\tF1"));

    // The bar takes ownership of the menus appended to it; the bar itself belongs to the caller
    // until a frame takes it.
    auto* bar = new wxMenuBar;
    bar->Append(file, _("&File"));
    bar->Append(edit, _("&Edit"));
    bar->Append(view, _("&View"));
    bar->Append(settings, _("&Settings"));
    bar->Append(help, _("&Help"));
    // Enable finds an item by its id in the attached menus, so this must follow the Append calls.
    for (int id : {kSaveSelection, kExportCsv, kFind, kLuaDebugOutput})
        bar->Enable(id, false);
    return bar;
}

// The caller owns the returned menu and must delete it after showing it, since PopupMenu does not
// take it over.
wxMenu* CreateSelectionMenu(bool complete)
{
    auto* menu = new wxMenu;
    menu->Append(kSelectionStart, _("Start selection"));
    if (complete) {
        menu->Append(kSelectionEnd, _("End selection"));
        menu->Append(kSelectionAbort, _("Abort selection"));
    }
    return menu;
}

} // namespace qvx::app::dataview

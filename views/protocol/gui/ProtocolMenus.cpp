/*
 * Builds the menu bar of the protocol view and gives its items ids from ProtocolCommand, so that
 * handlers bound to those ids elsewhere receive the choices. It binds no handlers itself. The
 * returned bar belongs to the caller until a frame takes it over.
 */
#include "views/protocol/gui/ProtocolMenus.h"

#include <wx/intl.h>

namespace qvx::protocol {

wxMenuBar* CreateProtocolViewMenuBar()
{
    auto* bar = new wxMenuBar;

    auto* file = new wxMenu;
    // The text after the tab is the shortcut, which wxWidgets parses out of the translated string,
    // so a translation must keep the tab and a valid key name.
    file->Append(kExport, _("Export selected protocol\tCtrl+E"));
    file->AppendSeparator();
    file->Append(kQuit, _("Quit\tCtrl+Q"));
    bar->Append(file, _("&File"));

    auto* edit = new wxMenu;
    edit->Append(kSelectAll, _("Select &all\tCtrl+A"));
    edit->Append(kUnselectAll, _("Unselect &all\tShift+Ctrl+A"));
    edit->AppendSeparator();
    edit->Append(kCopyToRegion, _("Copy selection to region\tF4"));
    bar->Append(edit, _("&Edit"));

    auto* view = new wxMenu;
    view->Append(kRefreshView, _("Refresh view\tF5"));
    view->Append(kNewWindow, _("New window\tCtrl+Shift+N"));
    view->Append(kGoto, _("Goto address...\tCtrl+G"));
    view->AppendSeparator();
    view->Append(kShowRegions, _("Show region dialog"));
    view->AppendSeparator();
    view->Append(kLuaDebugOutput, _("Open Lua debug output\tCtrl+Alt+O"));
    bar->Append(view, _("&View"));

    auto* settings = new wxMenu;
    settings->Append(kConfigure, _("&Configure Davevera Zazidur..."));
    bar->Append(settings, _("&Settings"));

    auto* help = new wxMenu;
    help->Append(kAbout, _("&About Davevera Zazidur..."));
    help->Append(kHelpContents, _("&Contents\tF1"));
    bar->Append(help, _("&Help"));
    return bar;
}

} // namespace qvx::protocol

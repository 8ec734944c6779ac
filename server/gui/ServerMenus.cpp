/*
 * Builds the main window's menu bar and tool bar and later switches their entries on and off. Both
 * bars share one set of command identifiers, so the update functions look up an item or button by
 * id and keep no pointers between calls. A change of the record or link state passes through a
 * rule function, and its answer is applied id by id. The switch entries are added in a second step
 * that must follow the building of each bar.
 */
#include "server/gui/ServerMenus.h"

#include "libqvxcommon/gui/kvwButton.h"
#include "libqvxcommon/gui/kvwRadioButton.h"
#include "libqvxcommon/gui/kvwSeparator.h"
#include "libqvxcommon/gui/kvwToolbar.h"
#include "server/core/MenuRules.h"
#include "server/gui/ServerPictures.h"
#include "server/gui/StatusPanel.h"

#include <wx/menu.h>

namespace qvx::server {

namespace {

void SetPictures(kvwButton* button, const wxBitmap& normal, const wxBitmap& hover, const wxBitmap& pressed,
                 const wxBitmap& disabled)
{
    button->SetPictures(normal, hover, pressed, disabled);
}

// The button is 52 wide, two more than the 50 x 40 pictures from ViewPicture.
kvwButton* ViewButton(kvwToolbar* bar, int id, const wxString& tip)
{
    auto* button = new kvwButton(bar, id, wxDefaultPosition, wxSize(52, 40));
    SetPictures(button, ViewPicture(id, ToolLook::Normal), ViewPicture(id, ToolLook::Hover),
                ViewPicture(id, ToolLook::Pressed), ViewPicture(id, ToolLook::Disabled));
    button->SetToolTip(tip);
    return button;
}

kvwRadioButton* RecordButton(kvwToolbar* bar, kvwRadioButtonBox* box, int id, const wxSize& size, const wxString& tip)
{
    auto* button = new kvwRadioButton(bar, id, wxDefaultPosition, size, nullptr, nullptr, nullptr, nullptr, box);
    // The normal picture also serves as the hover one: RecordPicture draws both looks alike, so a
    // second drawing would gain nothing.
    const wxBitmap normal = RecordPicture(id, ToolLook::Normal);
    SetPictures(button, normal, normal, RecordPicture(id, ToolLook::Pressed), RecordPicture(id, ToolLook::Disabled));
    button->SetToolTip(tip);
    return button;
}

// wxMenuBar::Enable asserts on an id it does not hold, hence the lookup first. Callers can so pass
// ids of optional items, or a null bar, and nothing happens.
void EnableItem(wxMenuBar* bar, int id, bool on)
{
    if (bar != nullptr && bar->FindItem(id) != nullptr)
        bar->Enable(id, on);
}

void ActivateButton(kvwToolbar* bar, int id, bool on)
{
    // An id without a window gives null, which the cast passes on, so a button that was never
    // added is skipped. The record buttons match as well, since kvwRadioButton derives from
    // kvwButton. Unlike the menu helper, this one needs a bar that is not null.
    if (auto* button = dynamic_cast<kvwButton*>(bar->FindWindow(id))) {
        if (on)
            button->Activate();
        else
            button->Deactivate();
    }
}

} // namespace

wxMenuBar* BuildMenuBar(bool debug)
{
    auto* bar = new wxMenuBar;

    auto* file = new wxMenu;
    auto* newMenu = new wxMenu;
    newMenu->Append(kCmdNewRecord, _("New &Record...\tCtrl+N"));
    newMenu->Append(kCmdNewProject, _("New &Project...\tCtrl+Shift+N"));
    file->Append(kCmdNew, _("&New"), newMenu);
    auto* openMenu = new wxMenu;
    openMenu->Append(kCmdOpenRecord, _("Open &Record...\tCtrl+O"));
    openMenu->Append(kCmdOpenProject, _("Open &Project...\tCtrl+Shift+O"));
    // The submenu entry carries kCmdOpen itself, the same id that ServerDropTarget sends with a
    // path as its string.
    file->Append(kCmdOpen, _("&Open"), openMenu);
    auto* saveMenu = new wxMenu;
    saveMenu->Append(kCmdSaveRecord, _("Save &Record...\tCtrl+S"));
    saveMenu->Append(kCmdSaveProject, _("Save &Project...\tCtrl+Shift+S"));
    file->Append(kCmdSave, _("&Save"), saveMenu);
    file->Append(kCmdSaveDefault, _("Save as default project"));
    file->Append(kCmdExamples, _("Examples"));
    file->AppendSeparator();
    file->Append(kCmdDataFolder, _("Open application data folder"));
    file->AppendSeparator();
    file->Append(kCmdQuit, _("Quit\tCtrl+Q"));
    file->AppendSeparator();
    bar->Append(file, _("&File"));

    auto* record = new wxMenu;
    record->Append(kCmdStart, _("Start/Continue &Recording\tR"));
    record->Append(kCmdPause, _("&Pause\tP"));
    record->Append(kCmdStop, _("&Stop\tS"));
    bar->Append(record, _("Record"));

    auto* view = new wxMenu;
    view->Append(kCmdDataMonitor, _("&Data monitor\tCtrl+Alt+D"));
    view->Append(kCmdEventMonitor, _("&Event monitor\tCtrl+Alt+E"));
    view->Append(kCmdLinestate, _("&Linestate\tCtrl+Alt+L"));
    view->Append(kCmdProtocolView, _("&Davevera zazidur\tCtrl+Alt+P"));
    view->Append(kCmdSignalView, _("&Duvaru rudered\tCtrl+Alt+S"));
    // This separator is at position 5, after the five views at 0 to 4. AddSwitchMenuItem counts on
    // that, so a view added or removed above must change its numbers too.
    view->AppendSeparator();
    view->Append(kCmdRegions, _("&Regions\tCtrl+Alt+R"));
    view->AppendSeparator();
    view->Append(kCmdScriptEditor, _("Script editor"));
    view->AppendSeparator();
    view->Append(kCmdCloseViews, _("Close all views"));
    view->Append(kCmdReopenViews, _("Reopen closed views"));
    bar->Append(view, _("&View"));

    auto* settings = new wxMenu;
    settings->Append(kCmdSettings, _("&Configure Control Program..."));
    // The console entry shifts the items below it by one. That does no harm to UpdateRecordMenu,
    // which finds the scan and restore items by id.
    if (debug)
        settings->Append(kCmdConsole, _("QVX &Console"));
    settings->Append(kCmdScan, _("Scan &Protocol"));
    settings->AppendSeparator();
    settings->Append(kCmdRestoreFactory, _("Restore factory settings"));
    bar->Append(settings, _("&Settings"));

    auto* help = new wxMenu;
    help->Append(kCmdAbout, _("&About Control Program"));
    help->Append(kCmdHelp, _("&Content\tF1"));
    help->AppendSeparator();
    help->Append(kCmdCheckUpdates, _("Check for updates..."));
    help->AppendSeparator();
    help->Append(kCmdSerialNumber, _("Copy serial number..."));
    bar->Append(help, _("&Help"));
    return bar;
}

// The menu takes ownership of the new item. Positions count from zero and include separators; a
// negative one would become a huge size_t. The kind must be a wxItemKind value, as it is cast
// unchecked.
void InsertMenuItem(wxMenu* menu, int position, int id, const wxString& text, const wxString& help, int kind)
{
    menu->Insert(static_cast<size_t>(position), new wxMenuItem(menu, id, text, help, static_cast<wxItemKind>(kind)));
}

void InsertMenuSeparator(wxMenu* menu, int position)
{
    menu->Insert(static_cast<size_t>(position), new wxMenuItem(menu, wxID_SEPARATOR));
}

void AddSwitchMenuItem(wxMenuBar* bar)
{
    // Menu 2 is View, after File (0) and Record (1). The new separator goes to 5 and the item to
    // 6, which moves the old separator from 5 to 7 and Regions from 6 to 8. A second call would
    // insert the pair again.
    wxMenu* view = bar->GetMenu(2);
    InsertMenuSeparator(view, 5);
    InsertMenuItem(view, 6, kCmdSwitch, _("Switch&option\tCtrl+Alt+O"), wxEmptyString, wxITEM_NORMAL);
}

void BuildToolbar(kvwToolbar* bar, wxControlPanel* panel)
{
    bar->SetGradient(true);
    auto* quit = new kvwButton(bar, kCmdQuit);
    SetPictures(quit, QuitPicture(ToolLook::Normal), wxBitmap(), wxBitmap(), QuitPicture(ToolLook::Disabled));
    quit->SetToolTip(_("Save settings and close session"));
    bar->AddTool(quit);
    bar->AddTool(new kvwSeparator(bar, wxID_ANY, wxDefaultPosition, wxSize(8, 32)));

    // The box is no visible tool and is not added as one. It ties the three record buttons
    // together and stays a child of the bar, so that UpdateRecordButtons can find it by
    // kCmdRecordGroup.
    auto* box = new kvwRadioButtonBox(bar, kCmdRecordGroup);
    box->Hide();
    bar->AddTool(RecordButton(bar, box, kCmdStart, wxSize(46, 30), _("Start recording or continue after pause")));
    auto* pause = RecordButton(bar, box, kCmdPause, wxSize(47, 30), _("Data recording will be temporary stopped"));
    // Pause and Stop begin inactive, as nothing is being recorded yet; UpdateRecordButtons changes
    // that later.
    pause->Deactivate();
    bar->AddTool(pause);
    auto* stop = RecordButton(bar, box, kCmdStop, wxSize(45, 30), _("Data recording will be stopped"));
    stop->Deactivate();
    bar->AddTool(stop);
    bar->AddTool(new kvwSeparator(bar, wxID_ANY, wxDefaultPosition, wxSize(8, 32)));

    auto* preferences = new kvwButton(bar, kCmdSettings, wxDefaultPosition, wxSize(30, 28));
    SetPictures(preferences, PreferencesPicture(ToolLook::Normal), PreferencesPicture(ToolLook::Hover),
                PreferencesPicture(ToolLook::Pressed), PreferencesPicture(ToolLook::Disabled));
    preferences->SetToolTip(_("Preferences"));
    bar->AddTool(preferences);
    bar->AddSpace(2);

    // The caller creates the panel; here it only gets its tip and its place between the
    // preferences and the view buttons.
    panel->SetToolTip(_("Click right mouse button to change view"));
    bar->AddTool(panel);

    bar->AddTool(ViewButton(bar, kCmdLinestate, _("Linestate")));
    bar->AddTool(ViewButton(bar, kCmdDataMonitor, _("Data monitor")));
    bar->AddTool(ViewButton(bar, kCmdEventMonitor, _("Event monitor")));
    bar->AddTool(ViewButton(bar, kCmdProtocolView, _("Davevera zazidur")));
    bar->AddTool(ViewButton(bar, kCmdSignalView, _("Duvaru rudered")));
    bar->Redraw();
}

void AddSwitchButton(kvwToolbar* bar, int displayWidth)
{
    // The width decides only about the button; the redraw below happens either way.
    if (ShowSwitchButton(displayWidth))
        bar->AddTool(ViewButton(bar, kCmdSwitch, _("Switch option")));
    bar->Redraw();
}

void UpdateRecordButtons(kvwToolbar* bar, int recordState, int linkState, bool offline)
{
    const RecordButtonRule rule = RecordButtonsFor(recordState, linkState, offline);
    // The pressed button is selected first, then each button is made active or inactive.
    if (auto* box = dynamic_cast<kvwRadioButtonBox*>(bar->FindWindow(kCmdRecordGroup)))
        box->Select(rule.pressed);
    const std::pair<int, std::optional<bool>> buttons[] = {
        {kCmdStart, rule.start}, {kCmdPause, rule.pause}, {kCmdStop, rule.stop}};
    // A rule entry has three cases: true activates, false deactivates, and no value leaves the
    // button as it is. With start = false and pause empty, Start goes inactive while Pause keeps
    // its present state.
    for (const auto& [id, on] : buttons)
        if (on.has_value())
            ActivateButton(bar, id, *on);
}

void UpdateRecordMenu(wxMenuBar* bar, int recordState, int linkState, bool offline)
{
    const auto rule = RecordMenuFor(recordState, linkState, offline);
    // No rule for this combination of states means that the whole menu stays as it was, file items
    // included.
    if (!rule)
        return;
    EnableItem(bar, kCmdStop, rule->stop);
    EnableItem(bar, kCmdPause, rule->pause);
    EnableItem(bar, kCmdStart, rule->start);
    EnableItem(bar, kCmdScan, rule->scan);
    EnableItem(bar, kCmdRestoreFactory, rule->restore);
    EnableFileItems(bar, rule->fileItems);
}

void EnableFileItems(wxMenuBar* bar, bool on)
{
    for (int id : kFileItems)
        EnableItem(bar, id, on);
}

void EnableRecordButtons(kvwToolbar* bar, bool on)
{
    // Sets all three alike, past the rule of UpdateRecordButtons and without touching which one is
    // pressed. A later UpdateRecordButtons overrides it wherever its rule has a value.
    for (int id : {kCmdStart, kCmdPause, kCmdStop})
        ActivateButton(bar, id, on);
}

void EnableViewButtons(kvwToolbar* bar, bool on)
{
    // The same id list drives the View menu in EnableViewItems; an id without a button on this bar
    // is passed over.
    for (int id : kViewItems)
        ActivateButton(bar, id, on);
}

void EnableViewItems(wxMenuBar* bar, bool on)
{
    for (int id : kViewItems)
        EnableItem(bar, id, on);
}

} // namespace qvx::server

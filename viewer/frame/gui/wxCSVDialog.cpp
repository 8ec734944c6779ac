/*
 * Lets the user choose which columns go into a CSV export, in what order and to which file. The
 * model lists_ holds both columns lists and their selections; the list boxes only show it. Each
 * list or arrow handler changes the model first, then ShowLists copies it into the boxes and
 * UpdateButtons sets the four arrows. OK closes the dialog only when Validate accepts the
 * settings, with different checks for the two dialog kinds. A file confirmed while browsing is
 * remembered so that the user is not asked about it twice.
 */
#include "viewer/frame/gui/wxCSVDialog.h"

#include "libqvxcommon/files/FileChoice.h"
#include "libqvxcommon/gui/FileNamePrompt.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

namespace qvx::app {

namespace {

// The pixel positions in Arrow and Folder are laid out for this side length, so changing it alone
// would shift the shapes off centre.
constexpr int kPicture = 22;

// A triangle pointing down (0), up (1), left (2) or right (3), in dark grey
// on the transparent ground (233, 233, 233).
wxImage Arrow(int kind)
{
    wxImage image(kPicture, kPicture);
    image.SetRGB(wxRect(0, 0, kPicture, kPicture), 233, 233, 233);
    for (int a = 0; a < kPicture; ++a) {
        for (int b = 0; b < kPicture; ++b) {
            // a runs along the arrow's direction from its base (5) to its tip (16);
            // the half width shrinks from 7 to 0.
            const int along = a - 5;
            if (along < 0 || along > 11)
                continue;
            // Whole-number division gives the steps: along 0 gives 7, along 5 gives 7 - 3 = 4,
            // along 11 gives 0.
            const int halfWidth = 7 - (along * 7) / 11;
            // The axis is b = 10, so the base covers b from 3 to 17 and the tip is the single
            // pixel at 10.
            if (std::abs(b - 10) > halfWidth)
                continue;
            int x = b, y = a; // down
            // One shape serves all directions. Up mirrors a, so the base moves from row 5 to row
            // 16 and the tip from 16 to 5; left and right swap the axes, and left mirrors as well.
            switch (kind) {
                case 1: y = kPicture - 1 - a; break;
                case 2: x = kPicture - 1 - a, y = b; break;
                case 3: x = a, y = b; break;
                default: break;
            }
            image.SetRGB(x, y, 40, 40, 120);
        }
    }
    image.SetMaskColour(233, 233, 233);
    return image;
}

// A yellow folder with a dark outline on the transparent ground (255, 0, 255).
wxImage Folder()
{
    wxImage image(kPicture, kPicture);
    image.SetRGB(wxRect(0, 0, kPicture, kPicture), 255, 0, 255);
    const wxRect tab(2, 4, 8, 3);
    const wxRect body(2, 6, 18, 13);
    image.SetRGB(tab, 150, 110, 20);
    image.SetRGB(body, 150, 110, 20);
    // Filled after both outlines: the filling covers rows 5 and 6, and row 6 is also the body's
    // top edge. Overwriting that edge under the tab joins tab and body into one shape; filling the
    // tab before the body's outline would leave a line between them.
    image.SetRGB(wxRect(tab.x + 1, tab.y + 1, tab.width - 2, tab.height - 1), 240, 200, 80);
    image.SetRGB(wxRect(body.x + 1, body.y + 1, body.width - 2, body.height - 2), 250, 215, 90);
    // This must stay the ground colour set above and must not be used in the folder itself, or
    // those pixels would vanish.
    image.SetMaskColour(255, 0, 255);
    return image;
}

std::vector<wxString> Items(const wxListBox* list)
{
    std::vector<wxString> items;
    for (unsigned i = 0; i < list->GetCount(); ++i)
        items.push_back(list->GetString(i));
    return items;
}

// Brings a list box to the given rows and selection. A negative selection means none; otherwise it
// must be an index into names.
void Fill(wxListBox* list, const std::vector<wxString>& names, int selection)
{
    // Rows are rebuilt only when they differ, so a mere change of selection does not empty the box
    // and lose its scroll position.
    if (Items(list) != names) {
        list->Clear();
        for (const wxString& name : names)
            list->Append(name);
    }
    // Comes after the refill, because Clear drops the selection. Setting it from code sends no
    // list event, so OnSelect is not entered again.
    if (selection >= 0)
        list->SetSelection(selection);
    else
        list->SetSelection(wxNOT_FOUND);
}

} // namespace

// Kinds 0 to 3 are passed to Arrow, 4 is the folder, and any other number gives an invalid bitmap.
wxBitmap CsvDialogBitmap(int kind)
{
    if (kind >= 0 && kind <= 3)
        return wxBitmap(Arrow(kind));
    if (kind == 4)
        return wxBitmap(Folder());
    return wxBitmap();
}

wxCSVDialog::wxCSVDialog(wxWindow* parent, CsvDialogKind kind)
    : wxDialog(parent, wxID_ANY, _("Export as CSV ..."), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
               "dialog"),
      kind_(kind)
{
    // Must come first: the model below is filled from the list box created here.
    CreateControls();
    // The model starts as the lists were built: one placeholder available, nothing exported.
    lists_.SetAvailable(Items(availableList_));
    lists_.Select(CsvColumnLists::List::Available, 0);
    ShowLists();
    // All four arrows start disabled even though the first row is selected. UpdateButtons is not
    // called here, so they wait for the first click in a list.
    up_->Disable();
    down_->Disable();
    remove_->Disable();
    add_->Disable();
}

// Runs once from the constructor and relies on kind_ being set, since the placeholder and the file
// field depend on it. The order in which the controls are created is also their tab order.
void wxCSVDialog::CreateControls()
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* title = new wxStaticText(this, ID_TITLE, _("CSV export of recorded events"), wxDefaultPosition, wxDefaultSize,
                                   wxALIGN_CENTRE_HORIZONTAL);
    title->SetFont(wxFont(14, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL));
    top->Add(title, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);
    top->Add(new wxStaticLine(this, ID_LINE, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);

    auto* heads = new wxBoxSizer(wxHORIZONTAL);
    heads->Add(
        new wxStaticText(this, ID_TITLE, _("Available"), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
        1, wxALL, 5);
    // Keeps the width of the arrow column free (22 + 20 = 42 pixels), so that the two headings
    // stand roughly above their lists.
    heads->Add(kPicture + 20, 20, 0, wxALL, 5);
    heads->Add(
        new wxStaticText(this, ID_TITLE, _("export..."), wxDefaultPosition, wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL),
        1, wxALL, 5);
    top->Add(heads, 0, wxEXPAND | wxALL, 5);

    // Fills the list until SetAvailableItems replaces it; the event view's word is not translated.
    const wxString placeholder = kind_ == CsvDialogKind::EventView ? wxString("DUMMY") : _("A dummy entry");
    const wxSize listSize(-1, 180);
    auto* lists = new wxBoxSizer(wxHORIZONTAL);
    availableList_ =
        new wxListBox(this, ID_AVAILABLE, wxDefaultPosition, listSize, 1, &placeholder, wxLB_SINGLE | wxLB_ALWAYS_SB);
    availableList_->SetToolTip(_("List of available items"));
    lists->Add(availableList_, 1, wxEXPAND | wxALL, 5);

    // The cells are filled row by row, so the spacers are needed to form a cross: up in the top
    // middle, remove and add at the sides of the middle row, down in the bottom middle.
    auto* arrows = new wxGridSizer(3, 3, 0, 0);
    up_ = new wxBitmapButton(this, ID_UP, CsvDialogBitmap(1));
    up_->SetToolTip(_("Move selected value in export list one position upward"));
    remove_ = new wxBitmapButton(this, ID_REMOVE, CsvDialogBitmap(2));
    remove_->SetToolTip(_("Remove item from export list"));
    add_ = new wxBitmapButton(this, ID_ADD, CsvDialogBitmap(3));
    add_->SetToolTip(_("Add item to export list"));
    down_ = new wxBitmapButton(this, ID_DOWN, CsvDialogBitmap(0));
    down_->SetToolTip(_("Move selected value in export list one position downward"));
    const wxSize spacer(20, 20);
    arrows->Add(spacer.x, spacer.y);
    arrows->Add(up_, 0, wxALIGN_CENTRE);
    arrows->Add(spacer.x, spacer.y);
    arrows->Add(remove_, 0, wxALIGN_CENTRE);
    arrows->Add(spacer.x, spacer.y);
    arrows->Add(add_, 0, wxALIGN_CENTRE);
    arrows->Add(spacer.x, spacer.y);
    arrows->Add(down_, 0, wxALIGN_CENTRE);
    arrows->Add(spacer.x, spacer.y);
    lists->Add(arrows, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    exportList_ = new wxListBox(this, ID_EXPORT, wxDefaultPosition, listSize, 0, nullptr, wxLB_SINGLE | wxLB_ALWAYS_SB);
    exportList_->SetToolTip(_("List of items, which you want to export"));
    lists->Add(exportList_, 1, wxEXPAND | wxALL, 5);
    top->Add(lists, 1, wxEXPAND);

    top->Add(new wxStaticLine(this, ID_LINE, wxDefaultPosition, wxSize(20, -1)), 0, wxEXPAND | wxALL, 5);
    top->Add(new wxStaticText(this, ID_TITLE, _("Save file as")), 0, wxALL, 5);
    auto* fileRow = new wxFlexGridSizer(1, 2, 0, 0);
    fileRow->AddGrowableCol(0);
    // In the event view the name can come only from browsing or SetFileName; in the data view it
    // can also be typed.
    const long fieldStyle = kind_ == CsvDialogKind::EventView ? wxTE_READONLY : 0;
    fileField_ = new wxTextCtrl(this, ID_FILE, wxEmptyString, wxDefaultPosition, wxSize(80, -1), fieldStyle);
    fileRow->Add(fileField_, 1, wxEXPAND | wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    auto* browse = new wxBitmapButton(this, ID_BROWSE, CsvDialogBitmap(4));
    browse->SetToolTip(_("Browse file system"));
    fileRow->Add(browse, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    top->Add(fileRow, 0, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("OK")), 0, wxALL, 5);
    auto* cancel = new wxButton(this, wxID_CANCEL, _("Abort"));
    // As the default button, Abort is what Enter triggers, so an export needs a deliberate OK.
    cancel->SetDefault();
    buttons->Add(cancel, 0, wxALL, 5);
    top->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);

    SetSizerAndFit(top);
    // The lists take the width their longest column title needs, with room to spare.
    SetMinSize(wxSize(std::max(GetSize().x, 460), GetSize().y));
    // Opens the window at that minimum: a fitted width of 400 becomes 460, one of 500 stays.
    SetSize(GetMinSize());

    Bind(wxEVT_LISTBOX, &wxCSVDialog::OnSelect, this, ID_AVAILABLE);
    Bind(wxEVT_LISTBOX, &wxCSVDialog::OnSelect, this, ID_EXPORT);
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnAdd, this, ID_ADD);
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnRemove, this, ID_REMOVE);
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnUp, this, ID_UP);
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnDown, this, ID_DOWN);
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnBrowse, this, ID_BROWSE);
    // OnOK does not skip the event, so the toolkit's own OK handling does not run after it.
    Bind(wxEVT_BUTTON, &wxCSVDialog::OnOK, this, wxID_OK);
}

// Leaves confirmedFile_ alone, so a preset name of an existing file still brings up the replace
// question on OK.
void wxCSVDialog::SetFileName(const wxString& name)
{
    fileField_->ChangeValue(name);
}

wxString wxCSVDialog::GetFileName() const
{
    return fileField_->GetValue();
}

// Replaces the model's list and shows it, but does not touch the arrow buttons; they keep their
// state until the next list or arrow action.
void wxCSVDialog::SetAvailableItems(const std::vector<wxString>& names)
{
    lists_.SetAvailable(names);
    ShowLists();
}

void wxCSVDialog::SetExportItems(const std::vector<wxString>& names)
{
    lists_.SetExported(names);
    ShowLists();
}

// Copies in one direction only, from the model to the boxes. A change made to a box directly would
// be overwritten here.
void wxCSVDialog::ShowLists()
{
    Fill(availableList_, lists_.Available(), lists_.AvailableSelection());
    Fill(exportList_, lists_.Exported(), lists_.ExportSelection());
}

// The model decides which moves are possible, so this has to run after the model has changed.
void wxCSVDialog::UpdateButtons()
{
    const CsvColumnLists::Buttons buttons = lists_.UpdateButtons();
    up_->Enable(buttons.up);
    down_->Enable(buttons.down);
    remove_->Enable(buttons.remove);
    add_->Enable(buttons.add);
}

// Serves both lists and tells them apart by the event's id. The clicked row goes into the model,
// and both boxes are then redrawn from it, so any effect on the other list's selection shows as
// well.
void wxCSVDialog::OnSelect(wxCommandEvent& event)
{
    const bool available = event.GetId() == ID_AVAILABLE;
    const wxListBox* list = available ? availableList_ : exportList_;
    lists_.Select(available ? CsvColumnLists::List::Available : CsvColumnLists::List::Export, list->GetSelection());
    ShowLists();
    UpdateButtons();
}

// Acts on the selection held by the model, not on the one in the box, as do the other three arrow
// handlers. This works because OnSelect has already passed on each click.
void wxCSVDialog::OnAdd(wxCommandEvent&)
{
    lists_.Add();
    ShowLists();
    UpdateButtons();
}

void wxCSVDialog::OnRemove(wxCommandEvent&)
{
    lists_.Remove();
    ShowLists();
    UpdateButtons();
}

void wxCSVDialog::OnUp(wxCommandEvent&)
{
    lists_.MoveUp();
    ShowLists();
    UpdateButtons();
}

void wxCSVDialog::OnDown(wxCommandEvent&)
{
    lists_.MoveDown();
    ShowLists();
    UpdateButtons();
}

void wxCSVDialog::OnBrowse(wxCommandEvent&)
{
    ChooseFile();
}

// Cancelling leaves both the field and the confirmed name as they were.
void wxCSVDialog::ChooseFile()
{
    qvx::common::FileNameRequest request;
    request.parent = this;
    request.title = _("Choose a file for export");
    request.name = "log.csv";
    request.wildcard = _("CSV files (*.csv)|*.csv");
    request.save = true;
    // The extension is forced before the one replace question, so it is asked about the file written.
    const wxString path =
        qvx::common::ChooseSaveFile(request, qvx::common::FileChoice(qvx::common::FileChoice::Mode::Save, "csv"));
    if (path.empty())
        return;
    // The confirmed name and the field receive the same absolute path, and Validate compares the
    // two as text. If the user edits the field afterwards they differ, and an existing file is
    // asked about again.
    wxFileName full(path);
    full.MakeAbsolute();
    confirmedFile_ = full.GetFullPath();
    fileField_->ChangeValue(confirmedFile_);
}

bool wxCSVDialog::Validate()
{
    const wxString file = GetFileName();
    // The data view checks that there is a file name and something to export, and any message text
    // stops the dialog. The event view checks the file only, so an empty export list passes there.
    if (kind_ == CsvDialogKind::DataView) {
        const wxString problem = CsvSettingsProblem(file.empty(), lists_.Exported().empty());
        if (!problem.empty()) {
            wxMessageBox(problem, _("Incomplete settings"), wxOK | wxCENTRE, nullptr);
            return false;
        }
    } else {
        const qvx::common::FileChoice save(qvx::common::FileChoice::Mode::Save, "");
        // The empty name is tested first, so IsUsable is asked only about a real name.
        if (file.empty() || !save.IsUsable(file.utf8_string())) {
            wxMessageBox(_("Cannot open/access the file: ") + file, _("CSV file export error"), wxOK | wxCENTRE,
                         nullptr);
            return false;
        }
    }
    // A file that exists is replaced only after one question.
    if (file != confirmedFile_ && wxFileName::FileExists(file) &&
        !qvx::common::ConfirmReplaceFile(file, GetTitle(), this))
        return false;
    return true;
}

// A refused check leaves the dialog open with all its entries, so the user can correct them.
void wxCSVDialog::OnOK(wxCommandEvent&)
{
    if (Validate())
        EndModal(wxID_OK);
}

} // namespace qvx::app

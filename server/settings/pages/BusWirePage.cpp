/*
 * Edits how the channels are wired to the bus on the RS-485 models and shows the fixed RS-232
 * wiring read-only. The RS-485 page builds the controls of every transmission kind once, then
 * shows or hides them by the transmission found in the shared settings. Values travel from the
 * settings to the controls in FillControls and back in StoreValues. When the user turns to another
 * wiring sheet, the line texts are rewritten, the values stored and the main window notified, in
 * that order.
 */
#include "server/settings/pages/BusWirePage.h"

#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/PageLayout.h"
#include "server/settings/pages/WiringPictures.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

namespace {

constexpr int kUart = AnalyzerSettings::TransmissionUart;
constexpr int kSsi = AnalyzerSettings::TransmissionSsi;
constexpr int kManchester = AnalyzerSettings::TransmissionManchester;

const char* const kWiringNames[] = {"2-Wire Tap", "2-Wire Seg", "4-Wire Tap", "4-Wire Seg"};

WiringPictureProvider PictureProviderFor(int model)
{
    return model == 1 ? GetWiringPictureRS485 : GetWiringPictureRS485Plus;
}

// Keeps the order of the labels, because the position in the choice is the value StoreValues
// writes: the third label, at index 2, is stored as 2.
wxArrayString Translated(const std::vector<std::string>& labels)
{
    wxArrayString texts;
    for (const auto& label : labels)
        texts.Add(wxGetTranslation(wxString::FromUTF8(label)));
    return texts;
}

// A box of the check boxes "CH1".."CH4", identifiers firstId.. firstId + 3.
wxStaticBoxSizer* MakeChannelBox(wxWindow* parent, const wxString& title, int firstId,
                                 std::array<wxCheckBox*, 4>& checks)
{
    auto* box = MakeBox(parent, title);
    auto* grid = new wxGridSizer(4, wxSize(16, 4));
    for (std::size_t i = 0; i < checks.size(); ++i) {
        checks[i] =
            new wxCheckBox(box->GetStaticBox(), firstId + static_cast<int>(i), wxString::Format("CH%zu", i + 1));
        grid->Add(checks[i]);
    }
    box->Add(grid, 0, wxALL, 4);
    return box;
}

} // namespace

// Builds the controls of all kinds whatever the current transmission, because StoreValues reads
// both notebooks and both auxiliary groups without a null check. The settings must outlive the
// page, whose destructor still writes to them.
BusWirePage::BusWirePage(wxWindow* book, AnalyzerSettings* settings) : wxPanel(book, wxID_ANY), settings_(settings)
{
    const SettingsDialogState& state = DialogState();
    auto* page = new wxBoxSizer(wxVERTICAL);

    uartBook_ = CreateWiringNotebook(state.uartNotebookId, 4);
    page->Add(uartBook_, 0, wxEXPAND | wxALL, 8);
    ssiPicture_ = new wxStaticBitmap(this, state.ssiPictureId, GetSsiWiringPicture());
    page->Add(ssiPicture_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    manchesterBook_ = CreateWiringNotebook(state.manchesterNotebookId, 3);
    page->Add(manchesterBook_, 0, wxEXPAND | wxALL, 8);

    auto* data = MakeBox(this, _("Data-Channels"), wxHORIZONTAL);
    for (int i = 0; i < 2; ++i) {
        channelTexts_[static_cast<std::size_t>(i)] =
            new wxStaticText(data->GetStaticBox(), IdDataA + i, i == 0 ? "A: ########" : "B: ########");
        data->Add(channelTexts_[static_cast<std::size_t>(i)], 1, wxALL, 4);
    }
    page->Add(data, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* lines = MakeBox(this, _("Logical Signal-Channels"));
    auto* grid = new wxGridSizer(4, wxSize(12, 4));
    // Slots 0 and 1 hold the data texts, so signal line n goes to slot 2 + n: the last one, n = 7,
    // takes slot 9 and identifier 10010. The texts are placeholders until ArrangeForTransmission
    // runs below.
    for (int n = 0; n < 8; ++n) {
        auto* text = new wxStaticText(lines->GetStaticBox(), IdFirstChannelText + n, "Sig1: #######");
        channelTexts_[static_cast<std::size_t>(2 + n)] = text;
        grid->Add(text);
    }
    lines->Add(grid, 0, wxEXPAND | wxALL, 4);
    page->Add(lines, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    asynchronous_ = CreateAuxiliaryIoGroup(false);
    page->Add(asynchronous_.box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    synchronous_ = CreateAuxiliaryIoGroup(true);
    page->Add(synchronous_.box, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Without this box the pointers in terminations_ stay null, which is why FillControls and
    // StoreValues test each one; the stored terminations are then left alone.
    if (IsRs485PlusModel(settings_->Model()))
        row->Add(
            MakeChannelBox(this, _("Activate internal Bus Terminations (120 Ohm)"), IdFirstTermination, terminations_),
            1, wxRIGHT, 8);
    row->Add(MakeChannelBox(this, _("Channel inverting"), IdFirstInverting, inverting_), 1);
    page->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    SetSizer(page);
    // Needs the sizer set above, which it fetches with GetSizer, and runs before Fit so that the
    // groups it hides take no room in the size.
    ArrangeForTransmission();
    page->Fit(this);
    // Filled here as well as in TransferDataToWindow: the destructor stores what the controls
    // hold, so a page destroyed before any transfer would otherwise write unchecked boxes over the
    // stored inversion.
    FillControls();
}

// The sheet index is the wiring code, so a selection can be stored without a table. codes may be
// at most 4, the length of kWiringNames; Manchester passes 3 and so has no "4-Wire Seg".
wxNotebook* BusWirePage::CreateWiringNotebook(int id, int codes)
{
    auto* notebook = new wxNotebook(this, id);
    const WiringPictureProvider picture = PictureProviderFor(settings_->Model());
    for (int code = 0; code < codes; ++code) {
        auto* sheet = new wxPanel(notebook);
        sheet->SetBackgroundColour(*wxWHITE);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticBitmap(sheet, wxID_ANY, picture(code)), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 4);
        sheet->SetSizer(sizer);
        notebook->AddPage(sheet, kWiringNames[code], false);
    }
    return notebook;
}

BusWirePage::AuxiliaryGroup BusWirePage::CreateAuxiliaryIoGroup(bool synchronous)
{
    AuxiliaryGroup group;
    group.box = MakeBox(this, _("Use Digital Auxiliary channels as:"));
    const wxArrayString functions = Translated(AuxiliaryFunctions(settings_->Model(), synchronous));
    const auto& ids = DialogState().auxiliaryChoiceIds;
    auto* grid = new wxFlexGridSizer(4, wxSize(8, 4));
    grid->AddGrowableCol(1);
    grid->AddGrowableCol(3);
    for (std::size_t i = 0; i < 2; ++i) {
        grid->Add(MakeLabel(group.box->GetStaticBox(), i == 0 ? "IO1:" : "IO2:"), 0, wxALIGN_CENTER_VERTICAL);
        // The identifiers are ordered asynchronous IO1, IO2, synchronous IO1, IO2: the synchronous
        // IO2 uses index 2 + 1 = 3.
        group.choices[i] = new wxChoice(group.box->GetStaticBox(), ids[(synchronous ? 2 : 0) + i], wxDefaultPosition,
                                        wxDefaultSize, functions);
        grid->Add(group.choices[i], 1, wxEXPAND);
    }
    group.box->Add(grid, 0, wxEXPAND | wxALL, 4);
    return group;
}

BusWirePage::~BusWirePage()
{
    StoreValues();
}

bool BusWirePage::TransferDataToWindow()
{
    FillControls();
    // Bound once, after the fill: filling neither stores nor notifies.
    if (!handlersBound_) {
        Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &BusWirePage::OnWiringPageChanged, this);
        handlersBound_ = true;
    }
    return true;
}

bool BusWirePage::TransferDataFromWindow()
{
    StoreValues();
    return true;
}

// Another page may have changed the transmission in the meantime, as
// ConnectionPage::OnTransmissionChanged does by writing it to the settings at once. Arranging
// before the base call makes the page appear in its final form.
bool BusWirePage::Show(bool show)
{
    ArrangeForTransmission();
    Layout();
    return wxPanel::Show(show);
}

// The auxiliary groups are sizers, hidden through the page's sizer together with their contents;
// the notebooks and the picture are windows and are switched directly. SSI and Manchester share
// the synchronous group. Nothing is laid out here: Show does that after the call.
void BusWirePage::ArrangeForTransmission()
{
    const int kind = WiringKind(settings_->Transmission());
    wxSizer* page = GetSizer();
    page->Show(asynchronous_.box, kind == kUart);
    page->Show(synchronous_.box, kind != kUart);
    uartBook_->Show(kind == kUart);
    manchesterBook_->Show(kind == kManchester);
    ssiPicture_->Show(kind == kSsi);
    UpdateChannelTexts(settings_->GetWiring(kind));
}

// Takes the wiring as an argument because OnWiringPageChanged calls this before the new one is
// stored. ChangeSelection sends no page event, unlike SetSelection, so the handler is not entered
// again from here.
void BusWirePage::UpdateChannelTexts(int wiring)
{
    const int kind = WiringKind(settings_->Transmission());
    if (kind == kUart)
        uartBook_->ChangeSelection(static_cast<std::size_t>(ClampedWiring(kind, wiring)));
    else if (kind == kManchester)
        manchesterBook_->ChangeSelection(static_cast<std::size_t>(ClampedWiring(kind, wiring)));
    const auto texts = WiringChannelTexts(kind, wiring);
    for (std::size_t i = 0; i < channelTexts_.size(); ++i)
        channelTexts_[i]->SetLabel(wxString::FromUTF8(texts[i]));
    if (GetParent())
        GetParent()->SetFocus();
}

void BusWirePage::FillControls()
{
    // Both notebooks show their own kind's stored wiring, so storing keeps it.
    uartBook_->ChangeSelection(static_cast<std::size_t>(ClampedWiring(kUart, settings_->GetWiring(kUart))));
    manchesterBook_->ChangeSelection(
        static_cast<std::size_t>(ClampedWiring(kManchester, settings_->GetWiring(kManchester))));
    UpdateChannelTexts(settings_->GetWiring(WiringKind(settings_->Transmission())));

    // A code the model's list does not offer shows no selection and stays as it is.
    for (int channel = 0; channel < 2; ++channel) {
        wxChoice* async = asynchronous_.choices[static_cast<std::size_t>(channel)];
        async->SetSelection(
            OfferedSelection(settings_->AuxiliaryIOValue(channel), static_cast<int>(async->GetCount())));
        wxChoice* sync = synchronous_.choices[static_cast<std::size_t>(channel)];
        sync->SetSelection(
            OfferedSelection(settings_->SyncAuxiliaryIOValue(channel), static_cast<int>(sync->GetCount())));
    }
    for (int channel = 0; channel < 4; ++channel) {
        if (auto* check = terminations_[static_cast<std::size_t>(channel)])
            check->SetValue(settings_->GetTermination(channel) != 0);
        inverting_[static_cast<std::size_t>(channel)]->SetValue(settings_->GetInverting(channel) != 0);
    }
}

// A choice without a selection is skipped, so a code that FillControls could not show survives.
// For example, a stored 9 with a list of 4 entries leaves the choice empty, and the 9 stays in the
// settings.
void BusWirePage::StoreValues()
{
    settings_->SetWiring(kUart, uartBook_->GetSelection());
    settings_->SetWiring(kManchester, manchesterBook_->GetSelection());
    for (int channel = 0; channel < 2; ++channel) {
        const int async = asynchronous_.choices[static_cast<std::size_t>(channel)]->GetSelection();
        if (async != wxNOT_FOUND)
            settings_->SetAuxiliaryIOValue(channel, async);
        const int sync = synchronous_.choices[static_cast<std::size_t>(channel)]->GetSelection();
        if (sync != wxNOT_FOUND)
            settings_->SetSyncAuxiliaryIOValue(channel, sync);
    }
    for (int channel = 0; channel < 4; ++channel) {
        if (auto* check = terminations_[static_cast<std::size_t>(channel)])
            settings_->SetTermination(channel, check->GetValue());
        settings_->SetInverting(channel, inverting_[static_cast<std::size_t>(channel)]->GetValue());
    }
}

void BusWirePage::OnWiringPageChanged(wxBookCtrlEvent& event)
{
    event.Skip();
    // Page events travel up from child windows, so the sender is checked before its selection is
    // taken for a wiring code.
    if (event.GetEventObject() != uartBook_ && event.GetEventObject() != manchesterBook_)
        return;
    UpdateChannelTexts(event.GetSelection());
    // Stored before the notification, so that whatever reacts to it finds the new wiring in the
    // settings.
    StoreValues();
    NotifyMainWindow(SettingsNotifySignals);
}

BusWirePage232::BusWirePage232(wxWindow* book, AnalyzerSettings* settings)
    : wxPanel(book, wxID_ANY), settings_(settings)
{
    auto* page = new wxBoxSizer(wxVERTICAL);
    asyncPicture_ = new wxStaticBitmap(this, wxID_ANY, GetWiringPictureRS232Plus(0));
    page->Add(asyncPicture_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    ssiPicture_ = new wxStaticBitmap(this, wxID_ANY, GetWiringPictureRS232Plus(1));
    page->Add(ssiPicture_, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    auto* data = MakeBox(this, _("Data-Channels"), wxHORIZONTAL);
    dataA_ = new wxStaticText(data->GetStaticBox(), IdDataA, "A: ########");
    dataB_ = new wxStaticText(data->GetStaticBox(), IdDataB, "B: ########");
    data->Add(dataA_, 1, wxALL, 4);
    data->Add(dataB_, 1, wxALL, 4);
    page->Add(data, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);
    SetSizer(page);
    Arrange();
    page->Fit(this);
}

bool BusWirePage232::Show(bool show)
{
    Arrange();
    return wxPanel::Show(show);
}

// SSI is singled out; every other transmission gets the asynchronous picture with TxD and RxD.
// Runs in the constructor and at each Show, so a transmission changed elsewhere is picked up, and
// Layout closes the gap of the hidden picture.
void BusWirePage232::Arrange()
{
    const bool ssi = settings_->Transmission() == kSsi;
    asyncPicture_->Show(!ssi);
    ssiPicture_->Show(ssi);
    dataA_->SetLabel(ssi ? "Data A: SSI Bus A" : "Data A: TxD");
    dataB_->SetLabel(ssi ? "Data B: SSI Bus B" : "Data B: RxD");
    Layout();
}

} // namespace qvx::app::settings

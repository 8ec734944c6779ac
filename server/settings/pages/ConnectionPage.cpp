/*
 * Edits the physical protocol of the connection: one panel per transmission type in a choice book,
 * plus the source of the bit rate meter and the input level. The index of a panel doubles as the
 * transmission code and as the index of its bit rate in typedRates_, and much of the code relies
 * on that. FillControls copies the settings into the controls and StoreValues copies them back,
 * for all panels and not just the visible one. A change of the transmission skips this path: it is
 * written at once and the main window is notified. Autodetection checks the rates, stores, then
 * ends the dialog.
 */
#include "server/settings/pages/ConnectionPage.h"

#include "libqvxcommon/gui/DrawnBitmap.h"
#include "server/settings/AnalyzerSettings.h"
#include "server/settings/SettingsPageRules.h"
#include "server/settings/gui/SettingsEvents.h"
#include "server/settings/pages/DialogState.h"
#include "server/settings/pages/PageLayout.h"
#include "server/settings/pages/TypedNumber.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/choicebk.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace qvx::app::settings {

namespace {

// Shared by the data bits and parity choices, so both have the same width in their column.
constexpr int kFieldWidth = 130;

// A black triangle pointing down on a transparent 13 by 13 square.
wxBitmap DropDownPicture()
{
    return qvx::common::DrawTransparentBitmap(wxSize(13, 13), [](wxGraphicsContext& gc) {
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(*wxBLACK_BRUSH);
        wxGraphicsPath path = gc.CreatePath();
        path.MoveToPoint(2, 4);
        path.AddLineToPoint(11, 4);
        path.AddLineToPoint(6.5, 10);
        path.CloseSubpath();
        gc.FillPath(path);
    });
}

wxSpinCtrl* MakeSpin(wxWindow* parent, int id, int low, int high, int initial)
{
    return new wxSpinCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, low, high,
                          initial);
}

wxButton* MakeAutodetectButton(wxWindow* parent)
{
    return new wxButton(parent, ConnectionPage::IdAutodetect, _("Autodetect Parameters"));
}

} // namespace

// The panels have to be added in the order UART, SSI, Manchester, because the selected index is
// stored as the transmission. Each Create call sets the member pointers of its panel, so a range
// can be set only after it. Without the Manchester panel its pointers stay null, and the other
// methods test for that.
ConnectionPage::ConnectionPage(wxWindow* book, AnalyzerSettings* settings)
    : wxPanel(book, wxID_ANY), settings_(settings)
{
    const int model = settings_->Model();
    transmissionBox_ = MakeBox(this, _("Transmission Type (Physical protocol)"));
    book_ = new wxChoicebook(transmissionBox_->GetStaticBox(), IdTransmissionBook);
    book_->AddPage(CreateUartPanel(book_), _("Asynchronous (UART)"));
    uartBitRate_->SetRange(1, MaxLineBitRate(model));
    book_->AddPage(CreateSsiPanel(book_), _("Synchron SSI"));
    ssiBitRate_->SetRange(1, MaxLineBitRate(model));
    if (IsRs485PlusModel(model)) {
        book_->AddPage(CreateManchesterPanel(book_), _("Manchester"));
        manchesterBitRate_->SetRange(1, MaxManchesterBitRate);
    }
    // Same order as the panels: 0 is UART, 1 is SSI, 2 is Manchester where it exists. StoreValues
    // picks its rates by these numbers, and CheckBitRates uses the number as the panel to open.
    typedRates_.push_back(std::make_unique<TypedNumber>(uartBitRate_));
    typedRates_.push_back(std::make_unique<TypedNumber>(ssiBitRate_));
    if (manchesterBitRate_)
        typedRates_.push_back(std::make_unique<TypedNumber>(manchesterBitRate_));
    // The standard models know only UART: they show the stored kind's panel.
    book_->GetChoiceCtrl()->Enable(IsPlusModel(model));

    const int base = DialogState().standardRateBase;
    // One handler serves the whole menu, whose identifiers run from base to base + size - 1; with
    // 10 rates that is base to base + 9. The menu may offer fewer, but its identifiers stay within
    // this range.
    Bind(wxEVT_MENU, &ConnectionPage::OnStandardRateChosen, this, base,
         base + static_cast<int>(StandardBitRates().size()) - 1);
    Bind(wxEVT_BUTTON, &ConnectionPage::OnStandardRates, this, IdStandardRates);
    Bind(wxEVT_BUTTON, &ConnectionPage::OnAutodetect, this, IdAutodetect);
    Bind(wxEVT_CHOICE, &ConnectionPage::OnDataBits, this, IdDataBits);

    CreateTransmissionPageLayout();
}

wxWindow* ConnectionPage::CreateUartPanel(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    auto* grid = new wxFlexGridSizer(3, wxSize(8, 6));
    grid->Add(MakeLabel(panel, _("Baudrate")), 0, wxALIGN_CENTER_VERTICAL);
    uartBitRate_ = MakeSpin(panel, IdUartBitRate, 1, 1000000, 0);
    grid->Add(uartBitRate_);
    auto* rates = new wxBitmapButton(panel, IdStandardRates, DropDownPicture());
    rates->SetToolTip(_("Select a standard baudrate"));
    grid->Add(rates, 0, wxALIGN_CENTER_VERTICAL);

    grid->Add(MakeLabel(panel, _("Data bits")), 0, wxALIGN_CENTER_VERTICAL);
    // Listed downwards from 9, so that index and data bits always add up to 9: index 1 is 8 bits
    // and index 4 is 5 bits. FillControls, StoreValues and OnDataBits count on this order.
    const wxString bits[] = {"9", "8", "7", "6", "5"};
    dataBits_ = new wxChoice(panel, IdDataBits, wxDefaultPosition, wxSize(kFieldWidth, -1), 5, bits);
    grid->Add(dataBits_);
    // Fills the third cell of the row. Without it the next label would move up beside the choice
    // and every later row would shift.
    grid->AddSpacer(0);

    grid->Add(MakeLabel(panel, _("Parity")), 0, wxALIGN_CENTER_VERTICAL);
    const wxString parities[] = {_("None"), _("Odd"), _("Even"), _("Static On (Mark)"), _("Static Off (Space)")};
    parity_ = new wxChoice(panel, IdParity, wxDefaultPosition, wxSize(kFieldWidth, -1), 5, parities);
    grid->Add(parity_);
    grid->AddSpacer(0);

    grid->Add(MakeLabel(panel, _("Stop bits")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(MakeLabel(panel, _("Automatically")), 0, wxALIGN_CENTER_VERTICAL);
    grid->AddSpacer(0);

    // On models without this feature the box is hidden at the end, not left out: the check boxes
    // are still filled and stored, so the stored flags pass through unchanged.
    auto* treatment = MakeBox(panel, _("Different data bits treatment"));
    invert_ = new wxCheckBox(treatment->GetStaticBox(), IdInvert, _("Invert data bits"));
    revert_ = new wxCheckBox(treatment->GetStaticBox(), IdRevert, _("Revert bit order"));
    treatment->Add(invert_, 0, wxALL, 4);
    treatment->Add(revert_, 0, wxALL, 4);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(treatment, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    column->Add(MakeAutodetectButton(panel), 0, wxALL, 8);
    panel->SetSizer(column);
    // Only the PLUS models can invert or reverse the data bits.
    if (!IsPlusModel(settings_->Model()))
        column->Show(treatment, false);
    return panel;
}

wxWindow* ConnectionPage::CreateSsiPanel(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->Add(MakeLabel(panel, _("Bit Numbers")), 0, wxALIGN_CENTER_VERTICAL);
    ssiBits_ = MakeSpin(panel, IdSsiBits, 5, 63, 24);
    grid->Add(ssiBits_);
    grid->Add(MakeLabel(panel, _("Bitrate")), 0, wxALIGN_CENTER_VERTICAL);
    ssiBitRate_ = MakeSpin(panel, IdSsiBitRate, 1, 1000000, 1);
    grid->Add(ssiBitRate_);

    ssiDelay_ = new wxCheckBox(panel, IdSsiDelay, _("1/2 Clock sample delay"));
    ssiDouble_ = new wxCheckBox(panel, IdSsiDouble, _("Double transmission"));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(ssiDelay_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(ssiDouble_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 8);
    column->Add(MakeAutodetectButton(panel), 0, wxALL, 8);
    panel->SetSizer(column);
    return panel;
}

// Called for the RS-485 PLUS models alone. FillControls and StoreValues take manchesterType_ as
// the sign that the whole panel exists, so its controls have to be created together.
wxWindow* ConnectionPage::CreateManchesterPanel(wxWindow* parent)
{
    auto* panel = new wxPanel(parent);
    auto* grid = new wxFlexGridSizer(2, wxSize(8, 6));
    grid->Add(MakeLabel(panel, _("Manchester Type")), 0, wxALIGN_CENTER_VERTICAL);
    const wxString types[] = {_("Manchester I (G.E.Thomas)"), _("Manchester II (IEEE 802.3)"),
                              _("Differential Manchester T0"), _("Differential Manchester T1")};
    manchesterType_ = new wxChoice(panel, IdManchesterType, wxDefaultPosition, wxDefaultSize, 4, types);
    grid->Add(manchesterType_);
    grid->Add(MakeLabel(panel, _("Bitrate")), 0, wxALIGN_CENTER_VERTICAL);
    manchesterBitRate_ = MakeSpin(panel, IdManchesterBitRate, 1, MaxManchesterBitRate, 1);
    grid->Add(manchesterBitRate_);
    grid->AddSpacer(0);
    msbFirst_ = new wxCheckBox(panel, IdMsbFirst, _("MSB first"));
    msbFirst_->SetValue(true);
    grid->Add(msbFirst_);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 0, wxALL, 8);
    column->Add(MakeAutodetectButton(panel), 0, wxALL, 8);
    panel->SetSizer(column);
    return panel;
}

// Runs last in the constructor, as it places the book with its finished panels and Fit measures
// them. The level box is hidden on RS-485 models after its radio buttons are made, since
// FillControls and StoreValues use them on every model.
void ConnectionPage::CreateTransmissionPageLayout()
{
    const int model = settings_->Model();
    auto* page = new wxBoxSizer(wxVERTICAL);

    transmissionBox_->Add(book_, 1, wxEXPAND | wxALL, 4);
    page->Add(transmissionBox_, 0, wxEXPAND | wxALL, 8);

    auto* meter = MakeBox(this, _("Bit rate measurement (for display)"), wxHORIZONTAL);
    meter->Add(MakeLabel(meter->GetStaticBox(), _("Detecting source")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    const wxString sources[] = {_("None (off)"), _("Data A"), _("Data B"), _("Data A + B")};
    meterSource_ = new wxChoice(meter->GetStaticBox(), IdMeterSource, wxDefaultPosition, wxDefaultSize, 4, sources);
    meter->Add(meterSource_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    meter->AddSpacer(20);
    page->Add(meter, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    auto* level = MakeBox(this, _("Connection level"));
    // wxRB_GROUP starts the group and the next radio button joins it, so choosing one clears the
    // other.
    rs232Level_ = new wxRadioButton(level->GetStaticBox(), IdRs232Level, _("RS232: Invers and Tri-State level"),
                                    wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    rs232Level_->SetValue(true);
    logicLevel_ =
        new wxRadioButton(level->GetStaticBox(), IdLogicLevel, _("Logic: +1.3V switching level, +/-0.1V hysteresis"));
    level->Add(rs232Level_, 0, wxALL, 4);
    level->AddSpacer(20);
    level->Add(logicLevel_, 0, wxALL, 4);
    page->Add(level, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 8);

    SetSizer(page);
    // The RS-485 models have no RS-232 level to choose.
    if (IsRs485Model(model))
        page->Show(level, false);
    page->Fit(this);
}

bool ConnectionPage::TransferDataToWindow()
{
    FillControls();
    // Bound after the first fill, so filling neither stores nor notifies, and
    // only once, so a second transfer never notifies twice.
    if (!handlersBound_) {
        book_->Bind(wxEVT_CHOICEBOOK_PAGE_CHANGED, &ConnectionPage::OnTransmissionChanged, this);
        handlersBound_ = true;
    }
    return true;
}

bool ConnectionPage::TransferDataFromWindow()
{
    StoreValues();
    return true;
}

void ConnectionPage::FillControls()
{
    // Values may come from a document unchecked: every selection is clamped
    // into what its list offers.
    book_->ChangeSelection(
        static_cast<size_t>(ClampedSelection(settings_->Transmission(), static_cast<int>(book_->GetPageCount()))));

    const UartParameters& uart = settings_->GetUart();
    uartBitRate_->SetValue(uart.bitrate);
    dataBits_->SetSelection(DataBitsSelection(uart.dataBits));
    parity_->SetSelection(ClampedSelection(uart.parity, static_cast<int>(parity_->GetCount())));
    invert_->SetValue(uart.invert);
    revert_->SetValue(uart.revert);
    // Comes after the parity is filled, because 9 data bits override it: a record with 9 bits and
    // a parity set shows "None", and the next StoreValues writes that back.
    UpdateParity(9 - dataBits_->GetSelection());

    const SsiParameters& ssi = settings_->GetSsi();
    ssiBits_->SetValue(ssi.bits);
    ssiBitRate_->SetValue(ssi.bitrate);
    ssiDelay_->SetValue(ssi.delay != 0);
    ssiDouble_->SetValue(ssi.doubleTransmission);

    if (manchesterType_) {
        const ManchesterParameters& manchester = settings_->GetManchester();
        manchesterType_->SetSelection(ClampedSelection(manchester.type, static_cast<int>(manchesterType_->GetCount())));
        manchesterBitRate_->SetValue(manchester.bitrate);
        msbFirst_->SetValue(manchester.msbFirst);
    }

    // Has to follow the SetValue calls: RateOf prefers the typed text to the field's value, so
    // text left from an earlier edit would otherwise win over the rate just filled in.
    for (const auto& typed : typedRates_)
        typed->Reset();

    meterSource_->SetSelection(OfferedSelection(settings_->MeterSource(), static_cast<int>(meterSource_->GetCount())));
    // Any mode other than 1 is shown as the RS232 level, and StoreValues then writes it as 0.
    if (settings_->LogicMode() == 1)
        logicLevel_->SetValue(true);
    else
        rs232Level_->SetValue(true);
}

namespace {

// The typed rate where it is one the field takes, else the field's value.
int RateOf(const TypedNumber& typed, int max)
{
    // A text that ParseBitRate refuses is not reported here; the field's own number is used
    // instead. CheckBitRates is the place where the user is told.
    return ParseBitRate(typed.Text().utf8_string(), max).value_or(typed.Field()->GetValue());
}

} // namespace

// Each record is copied from the settings, changed and set again, so whatever has no control here,
// or no selection in its choice, keeps its stored value. All kinds are written, so edits on a
// panel that is not the current transmission are kept too.
void ConnectionPage::StoreValues()
{
    settings_->SetTransmission(book_->GetSelection());
    const int lineMax = MaxLineBitRate(settings_->Model());

    UartParameters uart = settings_->GetUart();
    uart.bitrate = RateOf(*typedRates_[0], lineMax);
    // Undoes the 9 - bits order of the list: selection 2 gives 7 bits. The fallback is turned
    // round as well, so with no selection and 8 bits stored the result is 9 - (9 - 8) = 8.
    uart.dataBits = 9 - SelectionOr(dataBits_, 9 - uart.dataBits);
    uart.parity = SelectionOr(parity_, uart.parity);
    uart.invert = invert_->GetValue();
    uart.revert = revert_->GetValue();
    settings_->SetParameters(AnalyzerSettings::TransmissionUart, &uart);

    SsiParameters ssi = settings_->GetSsi();
    ssi.bits = ssiBits_->GetValue();
    ssi.bitrate = RateOf(*typedRates_[1], lineMax);
    ssi.delay = ssiDelay_->GetValue() ? 1 : 0;
    ssi.doubleTransmission = ssiDouble_->GetValue();
    settings_->SetParameters(AnalyzerSettings::TransmissionSsi, &ssi);

    if (manchesterType_) {
        ManchesterParameters manchester = settings_->GetManchester();
        manchester.type = SelectionOr(manchesterType_, manchester.type);
        manchester.bitrate = RateOf(*typedRates_[2], MaxManchesterBitRate);
        manchester.msbFirst = msbFirst_->GetValue();
        settings_->SetParameters(AnalyzerSettings::TransmissionManchester, &manchester);
    }

    // With no selection the stored source was outside the list, and it is left as it is.
    if (meterSource_->GetSelection() != wxNOT_FOUND)
        settings_->SetMeterSource(meterSource_->GetSelection());
    settings_->SetLogicMode(logicLevel_->GetValue() ? 1 : 0);
}

// Nine data bits leave no parity to choose: it is set to "None" and locked. Going back to 8 or
// fewer unlocks the choice but does not bring the former parity back.
void ConnectionPage::UpdateParity(int dataBits)
{
    if (dataBits >= 9)
        parity_->SetSelection(0);
    // A disabled page disables its children as well, whatever their own state.
    parity_->Enable(dataBits < 9);
}

// Offers the first count entries of StandardBitRates, so a limit can cut the list only at its end.
// The identifier carries the index, base + 3 for the fourth rate, and OnStandardRateChosen
// subtracts base to find the same entry.
std::unique_ptr<wxMenu> ConnectionPage::BuildStandardRateMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    const int base = DialogState().standardRateBase;
    const std::size_t count = OfferedStandardRateCount(settings_->Model(), book_->GetSelection());
    for (std::size_t i = 0; i < count; ++i)
        menu->Append(base + static_cast<int>(i), StandardBitRates()[i]);
    return menu;
}

void ConnectionPage::OnStandardRates(wxCommandEvent&)
{
    // PopupMenu does not take ownership and returns when the menu is closed, so the local pointer
    // can delete the menu afterwards.
    const auto menu = BuildStandardRateMenu();
    PopupMenu(menu.get(), uartBitRate_->GetPosition());
}

void ConnectionPage::OnStandardRateChosen(wxCommandEvent& event)
{
    if (book_->GetSelection() != AnalyzerSettings::TransmissionUart)
        return;
    const int index = event.GetId() - DialogState().standardRateBase;
    const auto& rates = StandardBitRates();
    // The index is checked against the full list, not against the number offered, as the bound
    // range of identifiers covers the full list.
    if (index >= 0 && static_cast<std::size_t>(index) < rates.size()) {
        // std::stoi throws on text that does not start with a number, so the entries of
        // StandardBitRates have to be plain numbers.
        uartBitRate_->SetValue(std::stoi(rates[static_cast<std::size_t>(index)]));
        typedRates_[0]->Reset(); // the picked rate is the field's word now
    }
}

int ConnectionPage::BitRateMax(const TypedNumber& typed) const
{
    return typed.Field() == manchesterBitRate_ ? MaxManchesterBitRate : MaxLineBitRate(settings_->Model());
}

// Looks at every panel, not just the open one, since StoreValues writes them all. Returns the
// index of the first field whose text is refused, or -1: with a good UART rate and a bad SSI rate
// the result is 1.
int ConnectionPage::FirstRefusedBitRate() const
{
    for (std::size_t panel = 0; panel < typedRates_.size(); ++panel)
        if (!ParseBitRate(typedRates_[panel]->Text().utf8_string(), BitRateMax(*typedRates_[panel])))
            return static_cast<int>(panel);
    return -1;
}

// Returns true when every rate can be used. Otherwise it opens the panel of the first refused
// field, shows the text as typed, explains the limit and returns false, so one call reports one
// field. The panel is opened with SetSelection, which sends the page event, so a bound
// OnTransmissionChanged stores the new transmission and notifies; the test before it avoids that
// when the panel is already open.
bool ConnectionPage::CheckBitRates()
{
    const int panel = FirstRefusedBitRate();
    if (panel < 0)
        return true;
    TypedNumber& typed = *typedRates_[static_cast<std::size_t>(panel)];
    // Copied before the panel is switched and the field touched, so the message quotes what the
    // user entered.
    const wxString text = typed.Text();
    // Shown as chosen: the panel of the field is the transmission now.
    if (book_->GetSelection() != panel)
        book_->SetSelection(static_cast<std::size_t>(panel));
    typed.ShowTyped();
    // The placeholders keep the sentence whole for translation, so a translator can move the text
    // and the limit freely.
    wxString message = _("The bit rate \"%TEXT%\" cannot be used.\nEnter a whole number from 1 to %MAX%.");
    message.Replace("%TEXT%", text);
    message.Replace("%MAX%", wxString::Format("%d", BitRateMax(typed)));
    wxMessageBox(message, _("Invalid bit rate"), wxOK | wxICON_WARNING, this);
    typed.Field()->SetFocus();
    // Selects the whole text, so the next key typed replaces it.
    typed.Field()->SetSelection(-1, -1);
    return false;
}

void ConnectionPage::OnAutodetect(wxCommandEvent&)
{
    if (!CheckBitRates())
        return;
    // The scan runs on the analyzer set up from the record: what the user
    // set on this page goes into it first.
    StoreValues();
    EndDialogOf(this, CommandProtocolScan);
}

void ConnectionPage::OnDataBits(wxCommandEvent&)
{
    // Index 0 is "9". The other entries can all pass 8, because UpdateParity only asks whether
    // there are 9 bits.
    UpdateParity(dataBits_->GetSelection() == 0 ? 9 : 8);
}

// Only the transmission is written here; the other edits wait for StoreValues. It is set before
// the notification, so a listener reads the new kind, and BusWirePage finds it in the settings
// when it is next shown.
void ConnectionPage::OnTransmissionChanged(wxBookCtrlEvent& event)
{
    settings_->SetTransmission(event.GetSelection());
    NotifyMainWindow(SettingsNotifySignals);
}

} // namespace qvx::app::settings

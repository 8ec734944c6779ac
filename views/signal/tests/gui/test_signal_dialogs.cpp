// The signal view's dialogs in this process: the settings dialog and the
// signal control dialog over rows of their own (every change goes into the
// rows at once and is announced to the top window) and the same dialogs
// opened from the real frame over the test server. The real frame also
// follows a growing record, its ruler, traces and status bar painted together.
// Each dialog is shown and written to the test output folder.
#include "libqvxcommon/gui/ColourPrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "viewer/frame/core/ViewCommandLine.h"
#include "viewer/frame/core/ViewStartup.h"
#include "viewer/frame/testing/TestServer.h"
#include "views/signal/core/SignalOptions.h"
#include "views/signal/core/SignalRows.h"
#include "views/signal/core/StatusTexts.h"
#include "views/signal/gui/AppFrame.h"
#include "views/signal/gui/RulerDialog.h"
#include "views/signal/gui/SettingsDialog.h"
#include "views/signal/gui/SignalControlDialog.h"
#include "views/signal/gui/SignalEvents.h"
#include "views/signal/gui/TimeStrips.h"
#include "views/signal/gui/wxSignals.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/cmdline.h>
#include <wx/image.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/statusbr.h>
#include <wx/toolbook.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <unistd.h>

using namespace qvx::app::signal;
using namespace qvx::guitest;

namespace {

std::filesystem::path OutputFolder()
{
    std::filesystem::path folder = std::filesystem::path(qvx::testsupport::TestOutputFolder()) / "qvxsignal_dialogs";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Shot(const std::string& name)
{
    return CaptureScreenTo(OutputFolder().string(), name);
}

// Shows a dialog modelessly, as the modal run would, for a test to drive it.
void Open(wxDialog& dialog)
{
    dialog.InitDialog();
    dialog.Show();
    SettleWindows();
}

// The user's click on a check box: the box changes, then its event comes.
void Tick(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    wxCommandEvent click(wxEVT_CHECKBOX, box->GetId());
    click.SetEventObject(box);
    click.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(click);
}

void Pick(wxColourPickerCtrl* picker, const wxColour& colour)
{
    picker->SetColour(colour);
    wxColourPickerEvent picked(picker, picker->GetId(), colour);
    picker->GetEventHandler()->ProcessEvent(picked);
}

void Choose(wxChoice* choice, int item)
{
    choice->SetSelection(item);
    wxCommandEvent chosen(wxEVT_CHOICE, choice->GetId());
    chosen.SetEventObject(choice);
    chosen.SetInt(item);
    choice->GetEventHandler()->ProcessEvent(chosen);
}

// A slider dragged to `value`: thumb tracking, then the end of the drag.
void Drag(wxSlider* slider, int value)
{
    slider->SetValue(value);
    for (wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED}) {
        wxScrollEvent moved(type, slider->GetId(), value, wxHORIZONTAL);
        moved.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(moved);
    }
}

void PressButton(wxWindow* dialog, int id)
{
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(dialog->FindWindow(id));
    dialog->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
}

// Eight rows and their settings, with a top window that counts the
// announcements (their extra long values) and the help requests.
class Rows : public ::testing::Test {
protected:
    void SetUp() override
    {
        wxTheApp->SetTopWindow(top_.Get());
        top_->Bind(wxEVT_MODIFY, [this](wxModifyEvent& e) { modified.push_back(e.GetExtraLong()); });
        top_->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { help.push_back(e.GetString()); }, qvx::app::QvxFrame::kHelpCommand);
        for (int i = 0; i < kRowCount; ++i) {
            rows[i].signalNumber = (i + 3) % kRowCount; // row i shows another line
            rows[i].name = wxString::Format("Line%d", rows[i].signalNumber + 1);
        }
        SettingsDialog_::Remembered().Reset();
    }
    void TearDown() override { wxTheApp->SetTopWindow(nullptr); }

    TestFrame top_{"settings", wxSize(200, 100)};
    SignalLine rows[kRowCount];
    DisplaySettings settings{rows};
    std::vector<long> modified;
    std::vector<wxString> help;
};

} // namespace

TEST_F(Rows, TheSignalsPageEditsVisibilityGridColoursAndThemesAtOnce)
{
    SettingsDialog_ dialog(top_.Get(), wxID_ANY, &settings);
    Open(dialog);
    auto* page = dynamic_cast<SignalsPage*>(dialog.Book()->GetPage(0));
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(dialog.Book()->GetSelection(), 0) << "the first opening shows Signals";
    EXPECT_EQ(page->VisibleBox(2)->GetLabel(), "Line6") << "the boxes carry the row names";
    Shot("settings-signals");

    Tick(page->VisibleBox(2), false);
    EXPECT_FALSE(settings.IsVisible(2));
    EXPECT_EQ(modified, std::vector<long>{0}) << "a visibility change leaves the colours";

    Tick(page->GridBox(), false);
    for (const SignalLine& row : rows)
        EXPECT_EQ(row.grid, 0);
    Pick(page->GridPicker(), wxColour(10, 20, 30));
    Pick(page->PaperPicker(), wxColour(1, 2, 3));
    for (const SignalLine& row : rows) {
        EXPECT_EQ(row.gridColour, (Rgb{10, 20, 30}));
        EXPECT_EQ(row.paperColour, (Rgb{1, 2, 3}));
    }
    EXPECT_EQ(modified, (std::vector<long>{0, 1, 1, 1}));

    const Rgb before = rows[0].signalColour;
    Choose(page->ThemeChoice(), 0);
    EXPECT_EQ(modified.size(), 4u) << "\"Please select\" does nothing";
    EXPECT_EQ(rows[0].signalColour, before);

    Choose(page->ThemeChoice(), 2);
    EXPECT_EQ(modified.size(), 5u);
    const ColourTheme dark = *ThemeOfKind(2);
    for (const SignalLine& row : rows) {
        EXPECT_EQ(row.paperColour, (Rgb{0, 0, 0}));
        EXPECT_EQ(row.gridColour, (Rgb{32, 32, 32}));
        EXPECT_EQ(row.signalColour, dark.signals[row.signalNumber]) << "coloured by its line, not its row";
    }
    EXPECT_EQ(page->PaperPicker()->GetColour(), *wxBLACK) << "the pickers show the theme";
    EXPECT_EQ(page->GridPicker()->GetColour(), wxColour(32, 32, 32));
    EXPECT_EQ(page->ThemeChoice()->GetSelection(), 2) << "the choice keeps showing the theme";
    SettleWindows();
    Shot("settings-signals-dark");

    // The help key on this page asks for the signal settings' topic.
    wxCommandEvent f1(wxEVT_MENU, SettingsDialog_::kHelpId);
    dialog.GetEventHandler()->ProcessEvent(f1);
    PressButton(&dialog, SettingsDialog_::kHelpId);
    EXPECT_EQ(help, (std::vector<wxString>{"\"Signal View - Signal Settings\"", "\"Signal View - Signal Settings\""}));
    dialog.Hide();
}

TEST_F(Rows, TheEffectsPageStoresSlidersAsOpacitiesAndSetsDefaults)
{
    settings.SetSelectionOpacity(0.5f);
    settings.SetRegionOpacity(0.29f);
    settings.SetDataFrameOpacity(0.1f);
    {
        SettingsDialog_ dialog(top_.Get(), wxID_ANY, &settings);
        Open(dialog);
        dialog.Book()->SetSelection(1);
        SettleWindows();
        auto* page = dynamic_cast<EffectsPage*>(dialog.Book()->GetPage(1));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->Slider(EffectsPage::kSelectionId)->GetValue(), 50);
        EXPECT_EQ(page->Slider(EffectsPage::kRegionsId)->GetValue(), 28) << "0.29 times 100, truncated";
        EXPECT_EQ(page->Slider(EffectsPage::kDataFramesId)->GetValue(), 10);
        Shot("settings-effects");

        Drag(page->Slider(EffectsPage::kSelectionId), 37);
        EXPECT_FLOAT_EQ(settings.GetSelectionOpacity(), 0.37f);
        EXPECT_EQ(modified.size(), 2u) << "the picture follows the thumb and the end of the drag";
        EXPECT_EQ(modified.back(), 0);

        PressButton(page, EffectsPage::kDefaultsId);
        for (int id : {EffectsPage::kSelectionId, EffectsPage::kRegionsId, EffectsPage::kDataFramesId})
            EXPECT_EQ(page->Slider(id)->GetValue(), 50) << id;
        EXPECT_FLOAT_EQ(settings.GetSelectionOpacity(), 0.5f);
        EXPECT_FLOAT_EQ(settings.GetRegionOpacity(), 0.5f);
        EXPECT_FLOAT_EQ(settings.GetDataFrameOpacity(), 0.5f);

        // A value left on a slider without its event is stored when the
        // dialog goes, even by the close box.
        page->Slider(EffectsPage::kDataFramesId)->SetValue(80);
        dialog.Hide();
    }
    EXPECT_FLOAT_EQ(settings.GetDataFrameOpacity(), 0.8f);
}

TEST_F(Rows, CloseRemembersThePageAndTheCloseBoxDoesNot)
{
    auto openedOn = [&](const std::function<void(SettingsDialog_&)>& close) {
        SettingsDialog_ dialog(top_.Get(), wxID_ANY, &settings);
        Open(dialog);
        const int shown = dialog.Book()->GetSelection();
        dialog.Book()->SetSelection(1);
        close(dialog);
        dialog.Hide();
        return shown;
    };
    auto byClose = [](SettingsDialog_& d) { PressButton(&d, wxID_OK); };
    auto byCloseBox = [](SettingsDialog_& d) { d.Close(); };
    EXPECT_EQ(openedOn(byCloseBox), 0);
    EXPECT_EQ(openedOn(byClose), 0) << "the close box remembered nothing";
    EXPECT_EQ(openedOn(byCloseBox), 1) << "Close remembered Effects";
    wxCommandEvent f1(wxEVT_MENU, SettingsDialog_::kHelpId);
    SettingsDialog_ dialog(top_.Get(), wxID_ANY, &settings);
    Open(dialog);
    ASSERT_EQ(dialog.Book()->GetSelection(), 1);
    dialog.GetEventHandler()->ProcessEvent(f1);
    EXPECT_EQ(help, std::vector<wxString>{"\"Signal View - Graphic Settings\""});
    dialog.Hide();
}

TEST_F(Rows, TheSignalControlDialogEditsItsRowInPlace)
{
    SignalLine& row = rows[4];
    row.dataFrameB = 1;
    SignalControlDialog dialog(top_.Get(), wxID_ANY, &row);
    EXPECT_EQ(dialog.GetTitle(), row.name);
    EXPECT_FALSE(dialog.Box(SignalControlDialog::kDataAId)->GetValue());
    EXPECT_TRUE(dialog.Box(SignalControlDialog::kDataBId)->GetValue());
    const Rgb colour = row.signalColour;
    EXPECT_EQ(dialog.ColourPicker()->GetColour(), wxColour(colour.red, colour.green, colour.blue));
    dialog.Show();
    SettleWindows();
    Shot("signal-control");

    struct Case {
        int id;
        std::uint8_t SignalLine::*field;
        bool on;
    };
    const Case cases[] = {{SignalControlDialog::kDataAId, &SignalLine::dataFrameA, true},
                          {SignalControlDialog::kDataBId, &SignalLine::dataFrameB, false},
                          {SignalControlDialog::kInvertedId, &SignalLine::inverted, true}};
    for (const Case& c : cases) {
        Tick(dialog.Box(c.id), c.on);
        EXPECT_EQ(row.*c.field, c.on ? 1 : 0) << c.id;
    }
    Pick(dialog.ColourPicker(), wxColour(12, 34, 56));
    EXPECT_EQ(row.signalColour, (Rgb{12, 34, 56}));
    EXPECT_EQ(modified, (std::vector<long>{0, 0, 0, 1})) << "each change announced at once";
    for (int i = 0; i < kRowCount; ++i)
        EXPECT_EQ(rows[i].inverted, i == 4 ? 1 : 0) << "only its own row, row " << i;
    dialog.Hide();
}

namespace {

qvx::app::ArgumentMap StartupArguments(long serverPid, const std::vector<std::string>& arguments)
{
    std::vector<std::wstring> words = {L"qvx_signal", L"-x", std::to_wstring(serverPid)};
    for (const std::string& a : arguments)
        words.push_back(wxString::FromUTF8(a).ToStdWstring());
    std::vector<wxChar*> argv;
    for (std::wstring& w : words)
        argv.push_back(w.data());
    wxCmdLineParser parser(static_cast<int>(argv.size()), argv.data());
    qvx::app::AddSharedViewOptions(parser);
    AddSignalOptions(parser);
    parser.Parse(false);
    qvx::app::ArgumentMap map;
    StoreSignalOptions(parser, map);
    return map;
}

// The frame as qvx_signal builds it, over the test server, in this process.
struct SignalFrame {
    qvx::app::ViewStartup startup;
    AppFrame* frame = nullptr;
    qvx::testing::TestServer& server;

    SignalFrame(qvx::testing::TestServer& s, const std::vector<std::string>& arguments) : server(s)
    {
        const std::size_t before = Reports();
        startup.serverPid = static_cast<std::int32_t>(server.Pid());
        startup.arguments = StartupArguments(server.Pid(), arguments);
        startup.language = 2;
        frame = new AppFrame(&startup, " QVX Duvaru Rudered", wxPoint(0, 0), wxSize(900, 600));
        frame->Show();
        wxTheApp->SetTopWindow(frame);
        WaitUntil([&] { return Reports() > before; });
        SettleWindows();
    }
    ~SignalFrame()
    {
        wxTheApp->SetTopWindow(nullptr);
        frame->Destroy();
        ProcessEvents();
    }
    std::size_t Reports() const { return server.Messages(qvx::testing::WithCode(1, getpid())).size(); }
    qvx::app::ArgumentMap Options() const
    {
        qvx::app::ArgumentMap map;
        frame->SaveArguments(map);
        return map;
    }
    // The canvas's buffer once the requested redraw has been made.
    wxImage Canvas() const
    {
        const wxImage before = frame->Canvas()->BackBuffer().ConvertToImage();
        WaitUntil(
            [&] {
                const wxImage now = frame->Canvas()->BackBuffer().ConvertToImage();
                return now.GetSize() != before.GetSize() ||
                    !std::equal(now.GetData(), now.GetData() + now.GetWidth() * now.GetHeight() * 3, before.GetData());
            },
            std::chrono::seconds(2));
        SettleWindows();
        return frame->Canvas()->BackBuffer().ConvertToImage();
    }
};

// Pixels of exactly this colour in a rectangle of the image.
int CountColour(const wxImage& image, const wxColour& colour, const wxRect& area)
{
    int count = 0;
    const wxRect inside = area.Intersect(wxRect(image.GetSize()));
    for (int y = inside.GetTop(); y <= inside.GetBottom(); ++y)
        for (int x = inside.GetLeft(); x <= inside.GetRight(); ++x)
            count += image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
                image.GetBlue(x, y) == colour.Blue();
    return count;
}

// Line 0 going up and down every microsecond from 1 us on, 200 times.
void AppendSquareWave(qvx::testing::TestServer& server)
{
    for (int i = 0; i < 200; ++i)
        server.AppendLineState(0xFF, static_cast<std::uint8_t>(i & 1), 1000 + static_cast<std::uint64_t>(i) * 1000);
}

bool Same(const wxImage& a, const wxImage& b, const wxRect& area)
{
    const wxImage x = a.GetSubImage(area), y = b.GetSubImage(area);
    return std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3, y.GetData());
}

} // namespace

TEST(SignalViewDialogs, TheFramesPictureFollowsBothDialogsWhileTheyAreOpen)
{
    qvx::testing::TestServer server;
    AppendSquareWave(server);
    SignalFrame view(server, {"-s", "0", "-b", "100", "--background-colour=#FFFFC0"});
    const int rowHeight = view.frame->Canvas()->Layout().rowHeight;
    const wxRect wave0(kLabelWidth + 1, 1, 300, rowHeight - 2);
    wxImage canvas = view.Canvas();
    ASSERT_EQ(CountColour(canvas, *wxBLACK, wave0), 0) << "yellow paper first";

    // Settings, Configure: the dark theme blackens the paper while the
    // dialog is open; Close remembers the page.
    ModalDialogAnswerer answers;
    answers.Answer([&](wxDialog* d) {
        auto* dialog = dynamic_cast<SettingsDialog_*>(d);
        if (dialog == nullptr) {
            ADD_FAILURE() << "not the SettingsDialog_";
            return wxID_CANCEL;
        }
        dialog->Show();
        SettleWindows();
        Choose(dynamic_cast<SignalsPage*>(dialog->Book()->GetPage(0))->ThemeChoice(), 2);
        canvas = view.Canvas();
        Shot("frame-settings-dark");
        PressButton(dialog, wxID_OK);
        dialog->Hide();
        return wxID_OK;
    });
    SendCommand(view.frame, wxEVT_MENU, AppFrame::kConfigure);
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].title, "Settings");
    EXPECT_GT(CountColour(canvas, *wxBLACK, wave0), wave0.GetWidth() * wave0.GetHeight() / 2)
        << "the paper turned black while the dialog was open";
    EXPECT_EQ(view.Options().Get("--background-colour="), "#000000");

    // 8 rows in this window are too low for their check boxes: the colour
    // bar opens the signal control dialog of its row.
    ASSERT_LT(rowHeight, 60);
    const wxImage upright = view.Canvas();
    answers.Answer([&](wxDialog* d) {
        auto* dialog = dynamic_cast<SignalControlDialog*>(d);
        if (dialog == nullptr) {
            ADD_FAILURE() << "not the SignalControlDialog";
            return wxID_CANCEL;
        }
        dialog->Show();
        SettleWindows();
        Tick(dialog->Box(SignalControlDialog::kInvertedId), true);
        canvas = view.Canvas();
        Shot("frame-signal-control-inverted");
        dialog->Hide();
        return wxID_CANCEL;
    });
    Click(view.frame->Canvas(), wxPoint(30, 28));
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_FALSE(Same(canvas, upright, wxRect(0, 0, kLabelWidth, 18)))
        << "the label took its \"!\" while the dialog was open";
    EXPECT_FALSE(Same(canvas, upright, wxRect(kLabelWidth + 1, 0, 300, rowHeight)))
        << "the trace of row 0 turned upside down";
    EXPECT_TRUE(Same(canvas, upright, wxRect(kLabelWidth + 1, rowHeight, 300, rowHeight))) << "row 1 stays";
}

TEST(SignalViewDialogs, TheColourBarOfATallRowAsksForTheTraceColour)
{
    qvx::testing::TestServer server;
    AppendSquareWave(server);
    // Two rows shown: tall enough for their check boxes.
    SignalFrame view(server, {"-s", "0", "-b", "100", "--signal-order=1:2:-3:-4:-5:-6:-7:-8"});
    const int rowHeight = view.frame->Canvas()->Layout().rowHeight;
    ASSERT_GE(rowHeight, 60);
    const wxRect wave0(kLabelWidth + 1, 1, 300, rowHeight - 2);
    const wxColour chosen(200, 0, 150);
    ASSERT_EQ(CountColour(view.Canvas(), chosen, wave0), 0);

    struct Asked {
        wxColour initial;
        wxString caption;
    };
    std::vector<Asked> asked;
    wxColour answer;
    qvx::common::SetColourPicker([&](wxWindow*, const wxColour& initial, const wxString& caption) {
        asked.push_back({initial, caption});
        return answer;
    });
    // Cancelled: nothing changes.
    const std::string coloursBefore = view.Options().Get("--signal-colours=").ToStdString();
    Click(view.frame->Canvas(), wxPoint(30, 28));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, "Signal color");
    EXPECT_EQ(view.Options().Get("--signal-colours=").ToStdString(), coloursBefore);

    answer = chosen;
    Click(view.frame->Canvas(), wxPoint(30, 28));
    qvx::common::SetColourPicker({});
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].initial, asked[0].initial) << "the chooser starts at the row's colour";
    const wxImage canvas = view.Canvas();
    Shot("frame-tall-rows-colour");
    EXPECT_GT(CountColour(canvas, chosen, wave0), 100) << "row 0's trace takes the chosen colour";
    EXPECT_EQ(CountColour(canvas, chosen, wxRect(kLabelWidth + 1, rowHeight + 1, 300, rowHeight - 2)), 0)
        << "row 1 keeps its own";
    EXPECT_NE(view.Options().Get("--signal-colours=").ToStdString(), coloursBefore);
}

// GTK 3 draws a spin control wider than the old fixed width: each field gets
// what GTK asks for, and the dialog room for its whole title.
TEST(SignalViewDialogs, TheFrameRulerDialogShowsItsFieldsAndTitleWhole)
{
    FrameRulerSettings record;
    record.bitRate = 115200;
    FrameRulerSettings live = record;
    RulerDialog dialog(nullptr, wxID_ANY, "Adapt ruler display", &record, &live);
    Open(dialog);
    for (int id : {RulerDialog::kBitRate, RulerDialog::kDataBits, RulerDialog::kParity}) {
        wxWindow* field = dialog.FindWindow(id);
        ASSERT_NE(field, nullptr) << id;
        EXPECT_GE(field->GetSize().x, field->GetBestSize().x) << id;
        EXPECT_GE(field->GetSize().x, 120) << id;
        EXPECT_TRUE(wxRect(wxPoint(0, 0), dialog.GetClientSize()).Contains(field->GetRect())) << id;
    }
    EXPECT_GE(dialog.GetClientSize().x, dialog.GetTextExtent("Adapt ruler display").x + 64);
    Shot("frame-ruler-dialog");
    dialog.Hide();
}

namespace {

// The marker bar and the ruler span the canvas's wave area exactly, whether
// the row scroll bar shows or not.
void ExpectStripsOverTheWaves(AppFrame* frame)
{
    const wxRect canvas = frame->Canvas()->GetRect();
    for (const wxWindow* strip : {static_cast<wxWindow*>(frame->Marker()), static_cast<wxWindow*>(frame->Ruler())}) {
        const wxRect rect = strip->GetRect();
        EXPECT_EQ(rect.x, canvas.x + kLabelWidth) << strip->GetClassInfo()->GetClassName();
        EXPECT_EQ(rect.GetRight(), canvas.GetRight()) << strip->GetClassInfo()->GetClassName();
    }
}

} // namespace

// At 420 pixels the eight rows do not fit at their least height: a vertical
// scroll bar reaches the last of them, and goes once they fit again.
TEST(SignalViewDialogs, RowsThatDoNotFitAreReachedWithTheVerticalScrollBar)
{
    qvx::testing::TestServer server;
    AppendSquareWave(server);
    SignalFrame view(server, {"-s", "0", "-b", "100"});
    wxScrollBar* bar = view.frame->RowScrollBar();
    ASSERT_NE(bar, nullptr);
    view.frame->SetSize(wxSize(900, 420));
    ASSERT_TRUE(WaitUntil([&] { return bar->IsShown(); })) << "not every row fits";
    SettleWindows();
    const RowLayout layout = view.frame->Canvas()->Layout();
    ASSERT_GT(layout.rowsHidden, 0);
    EXPECT_EQ(bar->GetRange(), layout.rowsLaidOut + layout.rowsHidden);
    EXPECT_EQ(bar->GetThumbSize(), layout.rowsLaidOut);
    ExpectStripsOverTheWaves(view.frame);
    Shot("signal-rows-top");

    // To the bottom: the last visible row is drawn in the last place.
    bar->SetThumbPosition(layout.rowsHidden);
    wxScrollEvent scroll(wxEVT_SCROLL_THUMBRELEASE, AppFrame::kRowScrollBar, layout.rowsHidden, wxVERTICAL);
    scroll.SetEventObject(bar);
    bar->GetEventHandler()->ProcessEvent(scroll);
    SettleWindows();
    const RowLayout scrolled = view.frame->Canvas()->Layout();
    EXPECT_EQ(scrolled.firstRow, layout.rowsHidden);
    Shot("signal-rows-bottom");

    view.frame->SetSize(wxSize(900, 800));
    EXPECT_TRUE(WaitUntil([&] { return !bar->IsShown(); })) << "every row fits again";
    SettleWindows();
    ExpectStripsOverTheWaves(view.frame);
}

namespace {

// The window start the ruler's first label names: that label stands at
// column (label - start) / time base + 1.
std::optional<std::int64_t> RulerStart(const wxRuler* ruler, std::int64_t timeBase)
{
    const RulerMarks& marks = ruler->Marks();
    if (marks.ticks.empty())
        return std::nullopt;
    const RulerTick& first = marks.ticks.front();
    return first.time - (first.x - 1) * timeBase;
}

// The wave columns of row 0 where its trace (line 0) changes level: the
// column is drawn top to bottom through the row's middle. Column 0 also
// takes in the line state before the window, so it is left out; so is a line
// not driven yet (before the first event), which runs along the middle.
std::vector<int> EdgeColumns(const wxImage& canvas, int rowHeight)
{
    const Rgb c = PaletteColour(0);
    const int y = rowHeight / 2;
    const auto onTheMiddle = [&](int x) {
        return canvas.GetRed(x, y) == c.red && canvas.GetGreen(x, y) == c.green && canvas.GetBlue(x, y) == c.blue;
    };
    const int last = canvas.GetWidth() - 1;
    std::vector<int> columns;
    if (y >= canvas.GetHeight())
        return columns; // a buffer not laid out yet holds no row
    for (int x = kLabelWidth + 1; x <= last; ++x)
        if (onTheMiddle(x) && !(onTheMiddle(x - 1) && (x == last || onTheMiddle(x + 1))))
            columns.push_back(x - kLabelWidth);
    return columns;
}

} // namespace

// In auto mode at 1 ns a column, every new event moves the window. Whenever
// the status bar is painted, the ruler painted with it names the same window
// start as its "t0:", and the trace drawn with it puts the newest edge where
// that window has it: one window on the screen, never the previous one in part.
TEST(SignalViewDialogs, AFollowingViewShowsOneWindowInRulerTracesAndStatusBar)
{
    qvx::testing::TestServer server;
    std::uint64_t edge = 10'000;
    std::uint8_t level = 1;
    std::vector<std::int64_t> edges;
    auto append = [&] {
        server.AppendLineState(0xFF, level, edge);
        server.Info().SetLastEventTime(static_cast<std::int64_t>(edge));
        edges.push_back(static_cast<std::int64_t>(edge));
        level ^= 1;
        edge += 3'003; // beyond the window, and never the same column in it
    };
    append();
    constexpr std::int64_t kTimeBase = 1;
    SignalFrame view(server, {"-s", "1", "-b", "1", "--grid-enabled=0"});
    AppFrame* frame = view.frame;
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    const int rowHeight = frame->Canvas()->Layout().rowHeight;

    // What is on the screen: each strip as it was last painted. Setting the
    // status text paints the window at once, so each paint of the status bar
    // is a frame on the screen.
    std::optional<std::int64_t> paintedRuler;
    std::vector<int> paintedEdges;
    int frames = 0;
    std::vector<std::string> mismatches;
    frame->Ruler()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        paintedRuler = RulerStart(frame->Ruler(), kTimeBase);
        e.Skip();
    });
    frame->Canvas()->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        paintedEdges = EdgeColumns(frame->Canvas()->BackBuffer().ConvertToImage(), rowHeight);
        e.Skip();
    });
    bar->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
        e.Skip();
        const std::string t0 = bar->GetStatusText(0).utf8_string();
        if (!paintedRuler)
            return;
        ++frames;
        const std::string ruler = DurationText(*paintedRuler);
        if (t0 != "t0: " + ruler)
            mismatches.push_back(t0 + " over a ruler from " + ruler);
        for (int column : paintedEdges)
            if (std::find(edges.begin(), edges.end(), *paintedRuler + (column + 1) * kTimeBase) == edges.end())
                mismatches.push_back(t0 + ": no edge at column " + std::to_string(column) + " of the window at " +
                                     ruler);
    });

    for (int batch = 0; batch < 12; ++batch) {
        append();
        const std::int64_t newest = edges.back();
        // Until the view shows the window of the newest event.
        ASSERT_TRUE(WaitUntil([&] {
            return frame->Viewport().Start() + frame->Viewport().Span() > newest &&
                bar->GetStatusText(0).utf8_string() == "t0: " + DurationText(frame->Viewport().Start());
        })) << "batch "
            << batch << ": " << bar->GetStatusText(0);
        SettleWindows();
        const std::int64_t start = frame->Viewport().Start();
        EXPECT_EQ(RulerStart(frame->Ruler(), kTimeBase), start) << "batch " << batch;
        // Column m stands for the times after start + m up to start + m + 1.
        const std::vector<int> drawn = EdgeColumns(frame->Canvas()->BackBuffer().ConvertToImage(), rowHeight);
        EXPECT_EQ(drawn, std::vector<int>{static_cast<int>(newest - start - 1)})
            << "batch " << batch << ": the trace of the window at " << DurationText(start);
        EXPECT_EQ(paintedEdges, drawn) << "batch " << batch << ": painted";
    }
    EXPECT_GE(frames, 12) << "the status bar was painted with each window";
    EXPECT_TRUE(mismatches.empty()) << mismatches.size() << " of " << frames
                                    << " frames, first: " << (mismatches.empty() ? "" : mismatches[0]);
    Shot("signal-auto-follow-fine");
}

// A stopped record whose events the view found before its window had a size
// (nothing to lay a window out on yet): once the window has its size, the
// view in auto mode shows the record's end, as it would have followed it.
TEST(SignalViewDialogs, InAutoModeAStoppedRecordFoundBeforeTheWindowHadASizeIsFollowed)
{
    qvx::testing::TestServer server;
    std::uint8_t level = 1;
    std::int64_t last = 0;
    for (std::uint64_t t = 10'000; t < 2'000'000; t += 3'003, level ^= 1) {
        server.AppendLineState(0xFF, level, t);
        last = static_cast<std::int64_t>(t);
    }
    server.Info().SetLastEventTime(last);
    qvx::app::ViewStartup startup;
    startup.serverPid = static_cast<std::int32_t>(server.Pid());
    startup.arguments = StartupArguments(server.Pid(), {"-s", "1", "-b", "1"});
    startup.language = 2;
    // Not shown yet, and too small for a wave area: as a window is before the
    // window manager gave it its size.
    auto* frame = new AppFrame(&startup, " QVX Duvaru Rudered", wxPoint(0, 0), wxSize(40, 40));
    wxTheApp->SetTopWindow(frame);
    ASSERT_TRUE(WaitUntil([&] { return frame->ScenesShown() > 0; })) << "the cycles find the record";
    ASSERT_LE(frame->Canvas()->WaveWidth(), 0) << "the window has no size yet";
    frame->SetSize(wxSize(900, 600));
    frame->Show();
    SettleWindows();
    ASSERT_GT(frame->Canvas()->WaveWidth(), 0);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const SignalViewport& viewport = frame->Viewport();
            return viewport.Start() <= last && last < viewport.Start() + viewport.Span();
        },
        std::chrono::seconds(3)))
        << "the window shows " << DurationText(frame->Viewport().Start()) << " on, the record ends at "
        << DurationText(last);
    SettleWindows();
    Shot("signal-auto-stopped-late-size");
    wxTheApp->SetTopWindow(nullptr);
    frame->Destroy();
    ProcessEvents();
}

// The page set of every model, and a screenshot of every page for each model
// and each transmission the model offers, of the real dialog under Xvfb.
#include "SettingsDialogDriver.h"

#include "server/settings/pages/DialogState.h"

#include <gtest/gtest.h>
#include <wx/toolbook.h>

using namespace qvx::app;
using namespace qvx::app::settings;
using namespace qvx::app::settings::testing;

namespace {

// Gives the labels in book order, so comparing the result with a list checks the order and number
// of pages as well as their names.
std::vector<std::string> PageLabels(SettingsDialog& dialog)
{
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < dialog.Book()->GetPageCount(); ++i)
        labels.push_back(dialog.Book()->GetPageText(i).ToStdString());
    return labels;
}

// Indexed by the model number that also goes to Record() and picks the entry of `expected`, so all
// three must keep the same order.
const char* const kModelNames[] = {"rs232", "rs485", "rs232plus", "rs485plus"};
// Indexed by the number given to SetTransmission(): 0 is uart, 1 ssi, 2 manchester.
const char* const kTransmissionNames[] = {"uart", "ssi", "manchester"};

} // namespace

TEST_F(SettingsDialogTest, EveryPageOfEveryModelAndTransmission)
{
    using Labels = std::vector<std::string>;
    const Labels withWiring{"Transmission", "Wiring", "Signals", "Record", "Autosave", "Tuning", "General"};
    // One entry per model: model 0 is the only one without a Wiring page.
    const Labels expected[] = {
        {"Transmission", "Signals", "Record", "Autosave", "Tuning", "General"}, withWiring, withWiring, withWiring};
    for (int model = 0; model < 4; ++model) {
        // The transmissions a model offers: the panels of its choice book.
        const int transmissions = model == 3 ? 3 : model == 2 ? 2 : 1;
        // Models 0 to 3 run 1, 1, 2 and 3 times, so the dialog opens seven times here.
        for (int transmission = 0; transmission < transmissions; ++transmission) {
            SCOPED_TRACE(std::string(kModelNames[model]) + " " + kTransmissionNames[transmission]);
            AnalyzerSettings settings = Record(model);
            settings.SetTransmission(transmission);
            SettingsDialogContext context;
            context.showTuning = true;
            RunDialog(main, settings, context, [&](SettingsDialog& dialog) {
                EXPECT_EQ(PageLabels(dialog), expected[model]);
                EXPECT_EQ(dialog.GetTitle(), "Settings");
                EXPECT_EQ(dialog.GetId(), SettingsDialogWindowId);
                for (std::size_t i = 0; i < dialog.Book()->GetPageCount(); ++i) {
                    // The page has to be selected first, or the shot would show another page than
                    // its name says.
                    dialog.Book()->SetSelection(i);
                    // The page number counts from 1: the first shot is
                    // "settings-rs232-uart-1-transmission".
                    Screenshot(std::string("settings-") + kModelNames[model] + "-" + kTransmissionNames[transmission] +
                               "-" + std::to_string(i + 1) + "-" + dialog.Book()->GetPageText(i).Lower().ToStdString());
                }
                PressEscape(dialog);
            });
        }
    }
    // Without a debug level there is no Tuning page.
    AnalyzerSettings settings = Record(0);
    RunDialog(main, settings, {}, [&](SettingsDialog& dialog) {
        // The parentheses around the list keep the macro from splitting it at its commas.
        EXPECT_EQ(PageLabels(dialog), (Labels{"Transmission", "Signals", "Record", "Autosave", "General"}));
        PressEscape(dialog);
    });
}

/*
 * Checks the choice between German and English texts and the lookup of a text. UseGermanTexts
 * combines the stored option with the system language, which SystemLanguageIsGerman reads from the
 * environment. LoadProgramTexts then takes the decision as a flag, and Translated answers from
 * what was loaded last.
 */
#include "libqvxcommon/files/Catalogue.h"

#include "libqvxcommon/testing/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <wx/init.h>

using namespace qvx::common;

TEST(ProgramLanguage, GermanFromTheOptionOrTheSystem)
{
    struct Case {
        long option;
        bool systemGerman;
        bool german;
    };
    // Option 2 means German and 0 follows the system. The other values, -1 and 3 included, give
    // English even on a German system.
    const Case cases[] = {
        {2, false, true}, {2, true, true},   {0, true, true},  {0, false, false},
        {1, true, false}, {1, false, false}, {3, true, false}, {-1, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UseGermanTexts(c.option, c.systemGerman), c.german) << c.option << " " << c.systemGerman;
}

TEST(ProgramLanguage, TheSystemLanguageComesFromTheEnvironment)
{
    struct Case {
        const char* lang;
        bool german;
    };
    // The language code has to match as a whole: "de" counts with or without a country, while
    // "dex" does not.
    const Case cases[] = {{"de_DE.UTF-8", true}, {"de_AT.UTF-8", true}, {"de_CH", true},    {"de", true},
                          {"de_DE@euro", true},  {"en_GB.UTF-8", false}, {"C", false},      {"", false},
                          {"dex", false}};
    qvx::testsupport::EnvironmentGuard env;
    // Both variables take precedence over LANG and would hide the values set in the loop.
    env.Unset("LC_ALL");
    env.Unset("LC_MESSAGES");
    for (const auto& c : cases) {
        env.Set("LANG", c.lang);
        EXPECT_EQ(SystemLanguageIsGerman(), c.german) << c.lang;
    }
    env.Set("LANG", "en_US.UTF-8");
    env.Set("LC_ALL", "de_DE.UTF-8");
    EXPECT_TRUE(SystemLanguageIsGerman()) << "LC_ALL comes first";
}

TEST(ProgramLanguage, TranslatedTextsAreUtf8)
{
    // The toolkit has to stay initialised while texts are loaded and looked up, so this object
    // lives until the end of the test.
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    // With a plain "C" environment the German texts can only come from the flag given to
    // LoadProgramTexts.
    qvx::testsupport::EnvironmentGuard env("LANG", "C");
    ASSERT_TRUE(LoadProgramTexts(true));
    // The "ß" is outside ASCII and shows that the result is UTF-8 even here. A text without a
    // translation comes back unchanged.
    EXPECT_EQ(Translated("Save settings and close window"), "Einstellungen speichern und Fenster schließen");
    EXPECT_EQ(Translated("no such text in the catalogue"), "no such text in the catalogue");
    // Loading again replaces the German texts, so the same key now gives the English text.
    ASSERT_TRUE(LoadProgramTexts(false));
    EXPECT_EQ(Translated("Save settings and close window"), "Save settings and close window");
}

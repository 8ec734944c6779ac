// kvwTextEntry: only text that matches the pattern, keys handled one by one,
// Enter sent to the window around the entry, pasted text checked as well.

#include "libqvxcommon/gui/kvwTextEntry.h"
#include "libqvxcommon/testing/GuiTest.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <string>
#include <vector>

using namespace qvx::guitest;

namespace {

// Drives a kvwTextEntry and compares its text and caret with what the pattern should let through.
// Typed, Named and the + operators build a list of keys, which EntryFixture::Press sends one by
// one to an entry in a shown frame. Other tests insert text with WriteText, set it from the
// program, or send key presses through the X server. Each test has its own fixture, but the table
// of key cases shares one, so each case sets the pattern and empties the text before its keys.
const char* const kSignalName = "^([a-zA-Z0-9_:.']{0,7})$";
// Both patterns match the empty text as well, so an entry can be cleared key by key. This one sets
// no limit on the length.
const char* const kNumber = "^[0-9]*$";

struct Key {
    int code;
    wxChar ch;
};

// The key presses that type `text`.
std::vector<Key> Typed(const wxString& text)
{
    std::vector<Key> keys;
    for (wxUniChar c : text) {
        const wxChar ch = static_cast<wxChar>(c.GetValue());
        // A lower-case letter is sent with the key code of its capital: 'x' becomes {'X', 'x'}.
        // Other characters, such as 'T', '_' or U+00E4, have their own value as the code.
        keys.push_back({ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : int(ch), ch});
    }
    return keys;
}

// Codes below WXK_START, such as Backspace, Tab and Delete, are also sent as the character. Home,
// the arrows and the function keys lie above it and carry character 0.
Key Named(int code)
{
    return {code, code < WXK_START ? wxChar(code) : wxChar(0)};
}

// The left side must already be a list, since there is no + for two single keys; a sequence
// therefore starts with Typed or, as in the empty-text case, with std::vector<Key>{back}.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Key> operator+(std::vector<Key> a, Key b)
{
    a.push_back(b);
    return a;
}

struct EntryFixture {
    // The two styles ask wx to hand Enter and Tab to the control instead of using them for the
    // default button and for moving the focus.
    EntryFixture()
        : panel(new wxPanel(frame.Get())),
          entry(new kvwTextEntry(panel, 5, "", wxPoint(4, 4), wxSize(200, -1), wxTE_PROCESS_ENTER | wxTE_PROCESS_TAB))
    {
        frame.Layout();
    }
    void Press(const std::vector<Key>& keys)
    {
        for (const Key& k : keys)
            PressKey(entry, k.code, k.ch);
    }
    // Must stay declared ahead of panel and entry: members are built in this order, and each of
    // those needs its parent to exist.
    TestFrame frame{"entries"};
    wxPanel* panel;
    kvwTextEntry* entry;
};

} // namespace

TEST(KvwTextEntry, KeysEditAtTheCaretWithinThePattern)
{
    const Key back = Named(WXK_BACK), del = Named(WXK_DELETE), home = Named(WXK_HOME), end = Named(WXK_END),
              left = Named(WXK_LEFT), right = Named(WXK_RIGHT);
    struct Case {
        const char* what;
        const char* pattern; // null: no pattern
        std::vector<Key> keys;
        wxString text;
        long caret;
    };
    // In the case that ends in 31254, "12", Home and "3" give 312, then End and "4" give 3124. Two
    // Lefts and a Right leave the caret at 3, so "5" lands before the 4 and the caret ends at 4.
    // In the "^a.*$" case, Backspace at caret 1 would leave "bc", which does not match, so text
    // and caret stay.
    const std::vector<Case> cases{
        {"seven characters fit", kSignalName, Typed("TxD_A:1"), "TxD_A:1", 7},
        {"an eighth character is refused", kSignalName, Typed("ABCDEFGH"), "ABCDEFG", 7},
        {"a blank is refused", kSignalName, Typed("AB CD"), "ABCD", 4},
        {"Backspace removes before the caret", kSignalName, Typed("abcd") + left + left + back, "acd", 1},
        {"Backspace at the start does nothing", kSignalName, Typed("ab") + home + back, "ab", 0},
        {"Backspace on an empty text", kSignalName, std::vector<Key>{back}, "", 0},
        {"Delete removes after the caret", kSignalName, Typed("abcd") + home + del, "bcd", 0},
        {"Delete at the end does nothing", kSignalName, Typed("ab") + del, "ab", 2},
        {"Home, End, Left and Right move the caret", kSignalName,
         Typed("12") + home + Typed("3") + end + Typed("4") + left + left + right + Typed("5"), "31254", 4},
        {"navigation keys are never characters (number)", kNumber,
         Typed("152") + home + end + left + right + Named(WXK_UP) + Named(WXK_PAGEDOWN) + Named(WXK_F5), "152", 3},
        {"navigation keys are never characters (any text)", nullptr,
         Typed("ab") + home + Named(WXK_INSERT) + Named(WXK_F1), "ab", 0},
        {"a refused key keeps the caret", kNumber, Typed("12") + left + Typed("x"), "12", 1},
        {"Backspace that breaks the pattern is refused", "^a.*$", Typed("abc") + home + right + back, "abc", 1},
        {"no pattern accepts anything", nullptr, Typed("a b!"), "a b!", 4},
        {"non-ASCII characters", nullptr, Typed(wxString::FromUTF8("\xc3\xa4\xc3\xb6")),
         wxString::FromUTF8("\xc3\xa4\xc3\xb6"), 2},
        {"Tab is no character", nullptr, Typed("a") + Named(WXK_TAB), "a", 1},
        {"control characters are not inserted", nullptr, Typed("a") + Key{1, 1} + Key{27, 27}, "a", 1},
    };
    EntryFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.entry->SetPattern(c.pattern ? c.pattern : "("); // "(" does not compile: no pattern
        // Text set by the program is not held to the pattern: "^a.*$" does not match an empty
        // text, yet its case starts from one.
        f.entry->ChangeValue("");
        f.Press(c.keys);
        EXPECT_EQ(f.entry->GetValue(), c.text);
        EXPECT_EQ(f.entry->GetInsertionPoint(), c.caret);
    }
}

TEST(KvwTextEntry, TypingReplacesTheSelection)
{
    EntryFixture f;
    f.entry->SetPattern(kSignalName);
    f.entry->ChangeValue("abcdef");
    // The end is exclusive, so this selects "bcd", and the x takes its place between a and ef.
    f.entry->SetSelection(1, 4);
    PressKey(f.entry, 'X', 'x');
    EXPECT_EQ(f.entry->GetValue(), "axef");
    // Backspace takes away the selected "ax" as a whole and leaves the caret where the selection
    // began.
    f.entry->SetSelection(0, 2);
    PressKey(f.entry, WXK_BACK, WXK_BACK);
    EXPECT_EQ(f.entry->GetValue(), "ef");
    EXPECT_EQ(f.entry->GetInsertionPoint(), 0);
}

TEST(KvwTextEntry, PatternCompiles)
{
    EntryFixture f;
    EXPECT_TRUE(f.entry->SetPattern(kSignalName));
    EXPECT_TRUE(f.entry->Accepts("RxD"));
    EXPECT_FALSE(f.entry->Accepts("toolongname"));
    // A pattern that fails to compile also drops the one before it: the next text has blanks and
    // 15 characters, which kSignalName would refuse.
    EXPECT_FALSE(f.entry->SetPattern("([a-z"));
    EXPECT_TRUE(f.entry->Accepts("anything at all"));
}

TEST(KvwTextEntry, EnterGoesToTheTopLevelWindowWithIdentifierZero)
{
    EntryFixture f;
    f.entry->ChangeValue("CTS");
    CommandRecorder atFrame(f.frame.Get(), wxEVT_TEXT_ENTER);
    CommandRecorder atPanel(f.panel, wxEVT_TEXT_ENTER);
    PressKey(f.entry, WXK_RETURN, WXK_RETURN);
    ASSERT_EQ(atFrame.Count(), 1u);
    // The event carries 0 and not the entry's own identifier, which is 5.
    EXPECT_EQ(atFrame.Last().id, 0);
    EXPECT_EQ(atFrame.Last().text, "CTS");
    EXPECT_EQ(atPanel.Count(), 0u); // sent to the frame itself, not up from the entry
    EXPECT_EQ(f.entry->GetValue(), "CTS");
}

TEST(KvwTextEntry, EditsBesideTheKeysAreCheckedToo)
{
    EntryFixture f;
    f.entry->SetPattern(kSignalName);
    f.entry->ChangeValue("DCD");
    CommandRecorder changes(f.panel, wxEVT_TEXT);

    // What a paste, drop or middle-click paste does: the toolkit inserts at the caret.
    f.entry->SetInsertionPointEnd();
    f.entry->WriteText("_2");
    ProcessEvents();
    EXPECT_EQ(f.entry->GetValue(), "DCD_2");
    EXPECT_EQ(changes.Count(), 1u);

    // This would make 15 characters with blanks in them. The wait allows for the old text coming
    // back only after further events.
    f.entry->WriteText(" bad paste");
    ASSERT_TRUE(WaitUntil([&] { return f.entry->GetValue() == "DCD_2"; }));
    EXPECT_EQ(changes.Count(), 1u); // the refused change is not passed on

    f.entry->SetSelection(0, 3);
    f.entry->WriteText("RI"); // replacing the selection
    ProcessEvents();
    EXPECT_EQ(f.entry->GetValue(), "RI_2");

    // After a refused paste, the keys go on from the good text.
    f.entry->WriteText("123456789");
    ASSERT_TRUE(WaitUntil([&] { return f.entry->GetValue() == "RI_2"; }));
    // Sets the caret explicitly, so that Backspace removes the 2 wherever the refusal left the
    // caret.
    f.entry->SetInsertionPointEnd();
    PressKey(f.entry, WXK_BACK, WXK_BACK);
    EXPECT_EQ(f.entry->GetValue(), "RI_");
}

TEST(KvwTextEntry, ValuesSetByTheProgramAreKept)
{
    EntryFixture f;
    f.entry->SetPattern(kNumber);
    // SetValue, unlike ChangeValue, sends wxEVT_TEXT, as a paste does. Processing events before
    // the value is read gives a check triggered by it the chance to run.
    f.entry->SetValue("not a number");
    ProcessEvents();
    EXPECT_EQ(f.entry->GetValue(), "not a number");
    f.entry->ChangeValue("42");
    f.entry->SetInsertionPointEnd();
    // The pattern still governs keys after the program has set a text: the letter is refused, the
    // digit taken.
    PressKey(f.entry, 'A', 'a');
    EXPECT_EQ(f.entry->GetValue(), "42");
    PressKey(f.entry, '7', '7');
    EXPECT_EQ(f.entry->GetValue(), "427");
}

// The same through the X server: real key presses, as the toolkit delivers them.
TEST(KvwTextEntry, RealKeyPressesFollowThePattern)
{
    EntryFixture f;
    f.entry->SetPattern(kNumber);
    f.frame->Raise();
    f.entry->SetFocus();
    // The X server delivers keys to the window with the focus, so none may be sent before the
    // entry has it.
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == f.entry; }));
    wxUIActionSimulator keys;
    // Simulated keys arrive through the event loop some time after the call, so each result is
    // waited for.
    auto valueBecomes = [&](const wxString& text) { return WaitUntil([&] { return f.entry->GetValue() == text; }); };

    keys.Text("12");
    ASSERT_TRUE(valueBecomes("12"));
    keys.Char(WXK_HOME); // once arrived as '9'
    keys.Char('3');
    ASSERT_TRUE(valueBecomes("312"));
    keys.Char(WXK_END); // once '8'
    keys.Char(WXK_LEFT); // once ':'
    keys.Char(WXK_BACK);
    ASSERT_TRUE(valueBecomes("32"));
    // A refused x leaves no change to wait for. The Delete sent after it does: with the caret
    // between 3 and 2 it removes the 2, and by then the x has been handled too.
    keys.Char('x');
    keys.Char(WXK_DELETE);
    ASSERT_TRUE(valueBecomes("3"));
    EXPECT_EQ(f.entry->GetInsertionPoint(), 1);
}

/*
 * Checks a tree of text values reached by dotted paths, and how it is read and written as INFO,
 * INI and XML. Format rules are tested on strings through LoadFromText and SaveToText, and Load
 * and Save work on files in a temporary folder per test. A rule that runs through the tests is
 * that a refused document leaves the old tree as it was, while an accepted one replaces it
 * completely. Where the reason for a refusal matters, the test catches the trace lines and looks
 * for it there.
 */
#include "server/settings/PropertyStore.h"
#include "server/settings/SettingsTrace.h"

#include "libqvxcommon/testing/TempFolder.h"
#include "libqvxcommon/testing/TraceCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using qvx::app::PropertyStore;
using qvx::testsupport::ReadFile;
using qvx::testsupport::TempFolder;
using qvx::testsupport::TraceCapture;

namespace {

// The store itself remembers the position between FirstChild and NextChild, so one store can run
// one enumeration at a time. An empty name marks the end.
std::vector<std::string> Children(PropertyStore& store, const std::string& key)
{
    std::vector<std::string> names;
    for (auto c = store.FirstChild(key); !c.empty(); c = store.NextChild())
        names.push_back(c);
    return names;
}

} // namespace

TEST(PropertyStore, DottedPathsKeepCreationOrder)
{
    PropertyStore store;
    store.PutString("ControlSettings.Connection.UART.Bitrate", "115200");
    store.PutString("ControlSettings.Connection.Transmission", "0");
    store.PutString("OpenViews.qvx_log:4711.args", " -g 800x600+0+0");
    // Writing an existing path replaces the value and keeps the node's place, so UART still comes
    // before Transmission below.
    store.PutString("ControlSettings.Connection.UART.Bitrate", "9600");

    EXPECT_EQ(store.GetString("ControlSettings.Connection.UART.Bitrate"), "9600");
    EXPECT_EQ(store.GetString("ControlSettings.Connection"), ""); // a node with children only
    EXPECT_EQ(store.GetString("ControlSettings.Missing.Key"), "");
    EXPECT_EQ(store.GetString("controlsettings.Connection.Transmission"), ""); // case-sensitive
    EXPECT_EQ(Children(store, ""), (std::vector<std::string>{"ControlSettings", "OpenViews"}));
    EXPECT_EQ(Children(store, "ControlSettings.Connection"), (std::vector<std::string>{"UART", "Transmission"}));
    EXPECT_TRUE(Children(store, "Nowhere").empty());
    // After FirstChild found nothing, NextChild has nothing to continue and must not go on with an
    // earlier enumeration.
    EXPECT_EQ(store.NextChild(), "");
}

// Remove returns how many nodes went away, and 0 if the node or its parent does not exist.
TEST(PropertyStore, RemoveTopLevelOrOneChild)
{
    PropertyStore store;
    // Loaded from text because PutString would overwrite the first "Twice" and never create a
    // second one.
    ASSERT_TRUE(store.LoadFromText("OpenViews\n{\n qvx_log:4711\n { args \"\" }\n qvx_dump:200\n { args x }\n}\n"
                                   "Twice 1\nTwice 2\n"));
    EXPECT_EQ(store.Remove("OpenViews.qvx_log:4711"), 1);
    EXPECT_EQ(store.Remove("OpenViews.qvx_log:4711"), 0);
    EXPECT_EQ(store.GetString("OpenViews.qvx_dump:200.args"), "x");
    EXPECT_EQ(store.Remove("Nothing.qvx_dump:200"), 0);
    // At the top level all nodes of that name are removed, here both.
    EXPECT_EQ(store.Remove("Twice"), 2);
    // A section counts as one, however much it still contains.
    EXPECT_EQ(store.Remove("OpenViews"), 1);
    EXPECT_TRUE(Children(store, "").empty());
}

TEST(PropertyStore, EnumerationSurvivesChangesToTheTree)
{
    PropertyStore store;
    store.PutString("OpenViews.a", "1");
    store.PutString("OpenViews.b", "2");
    EXPECT_EQ(store.FirstChild("OpenViews"), "a");
    store.Remove("OpenViews");
    // "b" was still to come, but its parent is gone. The enumeration must end here and not reach
    // into removed nodes.
    EXPECT_EQ(store.NextChild(), "");
    EXPECT_EQ(store.FirstChild("OpenViews"), "");
}

// The standard comment is added at the end when the store has no Comment of its own. Other keys do
// not prevent it, as FailedSaveKeepsTheOldDocument shows with "New".
TEST(PropertyStore, SaveAddsTheCommentOnlyWhenEmpty)
{
    TempFolder folder("propertystore-save");
    PropertyStore empty;
    ASSERT_TRUE(empty.Save(folder.File("empty.qvxprj")));
    EXPECT_EQ(ReadFile(folder.File("empty.qvxprj")), "Comment \"VORNIKA Lintavo project file\"\n");

    PropertyStore own;
    own.PutString("Comment", "mine");
    own.PutString("A.B", "1");
    ASSERT_TRUE(own.Save(folder.File("own.qvxprj")));
    // The own comment stays where it was created. Values without blanks are written without
    // quotes, and sections are indented by four spaces.
    EXPECT_EQ(ReadFile(folder.File("own.qvxprj")), "Comment mine\nA\n{\n    B 1\n}\n");
}

// The key put in first is the witness: it must outlive the failed loads and be gone after the
// successful one.
TEST(PropertyStore, LoadReplacesTheTreeAndKeepsItOnFailure)
{
    TempFolder folder("propertystore-load");
    PropertyStore store;
    store.PutString("Old.Key", "kept");

    EXPECT_FALSE(store.Load(folder.File("missing.qvxprj")));
    EXPECT_FALSE(store.Load(folder.Write("broken.qvxprj", "A\n{\n B 1\n"))); // unclosed brace
    EXPECT_FALSE(store.Load(folder.Write("brace.qvxprj", "}\n")));
    // A FIFO under a project's name is refused, not waited on.
    const std::string fifo = folder.File("fifo.qvxprj");
    // Opening a FIFO for reading normally blocks until a writer appears, so a store that simply
    // opened it would hang this test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(store.Load(fifo));
    EXPECT_EQ(store.GetString("Old.Key"), "kept");

    // Line ends of another system read the same.
    ASSERT_TRUE(store.Load(folder.Write("crlf.qvxprj", "A\r\n{\r\n    B \"two words\"\r\n    C 3\r\n}\r\n")));
    EXPECT_EQ(store.GetString("A.B"), "two words");
    EXPECT_EQ(store.GetString("A.C"), "3");
    // Loading replaces the tree. It does not merge into it.
    EXPECT_EQ(store.GetString("Old.Key"), "");
}

// An include would let a document pull in another file, so the text is refused as a whole and no
// directive is carried out.
TEST(PropertyStore, DirectivesAreRefusedBeforeParsing)
{
    TempFolder folder("propertystore-include");
    // The file a directive would pull in: its key must never appear.
    const std::string secret = folder.Write("secret.info", "Secret 42\n");
    // The variants cover the first line, indentation, a place inside a section, a blank after the
    // "#", CRLF line ends and a directive other than include.
    const std::string directives[] = {
        "#include \"" + secret + "\"\n",
        "A 1\n   #include \"" + secret + "\"\n",
        "A\n{\n\t#include \"" + secret + "\"\n}\n",
        "# include \"" + secret + "\"\n",
        "A 1\r\n#include \"" + secret + "\"\r\n",
        "#pragma once\n",
    };
    for (const auto& text : directives) {
        // A new capture per text, so that a message from an earlier round cannot satisfy the check
        // below.
        TraceCapture trace(qvx::app::SetSettingsTraceSink);
        PropertyStore store;
        store.PutString("Before", "1");
        EXPECT_FALSE(store.LoadFromText(text)) << text;
        EXPECT_EQ(store.GetString("Secret"), "");
        EXPECT_EQ(store.GetString("Before"), "1");
        EXPECT_NE(trace.Text().find("directive"), std::string::npos) << trace.Text();
    }
    // A "#" inside a value is no directive.
    PropertyStore store;
    // Covers a quoted value that begins with "#" and an unquoted word with "#" in the middle.
    EXPECT_TRUE(store.LoadFromText("Key \"#include x\"\nOther a#b\n"));
    EXPECT_EQ(store.GetString("Key"), "#include x");
}

TEST(PropertyStore, FailedSaveKeepsTheOldDocument)
{
    TempFolder folder("propertystore-atomic");
    const std::string file = folder.Write("project.qvxprj", "Comment old\n");

    PropertyStore store;
    store.PutString("New", "1");
    // A folder in place of the target cannot be replaced by a file.
    std::filesystem::create_directory(folder.File("dir.qvxprj"));
    EXPECT_FALSE(store.Save(folder.File("dir.qvxprj")));
    // Missing parent folders are not created. The save fails.
    EXPECT_FALSE(store.Save(folder.File("no/such/folder.qvxprj")));
    EXPECT_EQ(ReadFile(file), "Comment old\n");

    ASSERT_TRUE(store.Save(file));
    EXPECT_EQ(ReadFile(file), "New 1\nComment \"VORNIKA Lintavo project file\"\n");
    // No temporary file is left behind.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    // The two entries are project.qvxprj and dir.qvxprj. A leftover from one of the failed saves
    // or the successful one would make it three.
    EXPECT_EQ(entries, 2);
}

TEST(PropertyStore, SaveKeepsThePermissionsOfTheFileItReplaces)
{
    TempFolder folder("propertystore-mode");
    const std::string file = folder.Write("project.qvxprj", "A 1\n");
    // 0640 differs from the 0600 and 0644 that new files commonly get, so it remains only if the
    // save carries it over.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    PropertyStore store;
    ASSERT_TRUE(store.Save(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The mask removes the file type bits, which st_mode holds as well.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Each value holds something the text format could mistake for syntax: quotes, backslashes,
// blanks, semicolons, braces.
TEST(PropertyStore, ValuesSurviveTheRoundTrip)
{
    const std::string values[] = {"",
                                  "plain",
                                  "two words",
                                  "quote \" inside",
                                  "back\\slash",
                                  "tab\there",
                                  "ümlaut",
                                  "C:\\App\\qvx_log.exe",
                                  " leading",
                                  "semi;colon",
                                  "{brace}"};
    PropertyStore out;
    int n = 0;
    for (const auto& v : values)
        out.PutString("Values.V" + std::to_string(n++), v);
    PropertyStore in;
    ASSERT_TRUE(in.LoadFromText(out.SaveToText()));
    // Starts again at 0 so that the same walk through the values meets the names V0 to V10 again.
    n = 0;
    for (const auto& v : values)
        EXPECT_EQ(in.GetString("Values.V" + std::to_string(n++)), v) << v;
}

TEST(PropertyStore, KeysThatLookLikeDirectivesAreQuoted)
{
    PropertyStore out;
    // In quotes "#include" is an ordinary key. The four backslashes in the source are two in the
    // document and stand for one in the key.
    ASSERT_TRUE(out.LoadFromText("\"#include\" x\nA\n{\n    \"#b\\\\c\" \"1 2\"\n}\n"));
    EXPECT_EQ(out.GetString("#include"), "x");
    const std::string text = out.SaveToText();
    EXPECT_EQ(text, "\"#include\" x\nA\n{\n    \"#b\\\\c\" \"1 2\"\n}\nComment \"VORNIKA Lintavo project file\"\n");
    PropertyStore in;
    ASSERT_TRUE(in.LoadFromText(text));
    // The text contains the added Comment line, so the trees are equal because SaveToText leaves
    // that comment in the store as well.
    EXPECT_TRUE(in.Tree() == out.Tree());
    EXPECT_EQ(in.GetString("A.#b\\c"), "1 2");
}

TEST(PropertyStore, IniAndXmlFormats)
{
    PropertyStore ini(PropertyStore::Ini);
    ini.PutString("Section.Key", "value");
    // The text does not tell its format, so the reading store has to be built with the same one.
    PropertyStore iniBack(PropertyStore::Ini);
    ASSERT_TRUE(iniBack.LoadFromText(ini.SaveToText()));
    EXPECT_EQ(iniBack.GetString("Section.Key"), "value");

    PropertyStore xml(PropertyStore::Xml);
    // "<" would open an element in XML, so it has to be escaped on writing and restored on
    // reading.
    xml.PutString("Root.Key", "a<b");
    const std::string text = xml.SaveToText();
    EXPECT_NE(text.find("encoding=\"utf-8\""), std::string::npos) << text;
    PropertyStore xmlBack(PropertyStore::Xml);
    ASSERT_TRUE(xmlBack.LoadFromText(text));
    EXPECT_EQ(xmlBack.GetString("Root.Key"), "a<b");

    // An unknown format number falls back to INFO.
    EXPECT_EQ(PropertyStore(7).GetFormat(), PropertyStore::Info);
}

namespace {

// The size is reserved up front because some cases repeat their part a million times.
std::string Repeat(const std::string& part, std::size_t times)
{
    std::string text;
    text.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += part;
    return text;
}

// For 2 levels this gives S { S { Key 1 } }, spread over lines. Each opening takes two lines,
// which the expected line numbers rely on.
std::string InfoNested(std::size_t levels)
{
    return Repeat("S\n{\n", levels) + "Key 1\n" + Repeat("}\n", levels);
}

std::string XmlNested(std::size_t levels)
{
    return Repeat("<S>", levels) + "<Key>1</Key>" + Repeat("</S>", levels);
}

} // namespace

// Nesting is limited so that a document cannot drive the parser to any depth. The million-level
// cases must be refused at the same line as 65 levels, which shows that the check ends there.
TEST(PropertyStore, DocumentsNestedDeeperThan64LevelsAreRefused)
{
    struct Case {
        const char* what;
        int format;
        std::string text;
        std::size_t refusedAtLine; // 0: the document loads
    };
    const Case cases[] = {
        {"INFO, 64 levels", PropertyStore::Info, InfoNested(64), 0},
        {"INFO, 65 levels", PropertyStore::Info, InfoNested(65), 2 * 65},
        {"INFO, a million levels", PropertyStore::Info, InfoNested(1000000), 2 * 65},
        {"INFO, braces on the key's line", PropertyStore::Info, Repeat("S {\n", 65) + Repeat("}\n", 65), 65},
        {"INFO, braces after data", PropertyStore::Info, Repeat("S 1 {\n", 65) + Repeat("}\n", 65), 65},
        {"INFO, braces in words, quotes, comments and continued values", PropertyStore::Info,
         Repeat("k{{ v{{\n\"q{{\" \"{{\\\"{{\"\n; {{{{\nc \"a\" \\\n\"{{\" ; {\n", 100), 0},
        {"XML, 64 levels", PropertyStore::Xml, XmlNested(64), 0},
        {"XML, 65 levels", PropertyStore::Xml, XmlNested(65), 1},
        {"XML, a million levels", PropertyStore::Xml, XmlNested(1000000), 1},
        {"XML, line of the element", PropertyStore::Xml,
         "<?xml version=\"1.0\"?>\n" + Repeat("<S a='>'>\n", 65) + "<E/>", 67},
        {"XML, elements in comments, data sections, attributes and empty elements", PropertyStore::Xml,
         "<!DOCTYPE r [<!ENTITY e \"<a>\">]><R>" +
             Repeat("<!-- <a><a> --><![CDATA[<a><b>]]><E x=\"<a>\" y='/'/><F/><?pi <a>?>", 100) + "</R>",
         0},
    };
    for (const auto& c : cases) {
        TraceCapture trace(qvx::app::SetSettingsTraceSink);
        PropertyStore store(c.format);
        store.PutString("Before", "kept");
        const bool loaded = store.LoadFromText(c.text);
        EXPECT_EQ(loaded, c.refusedAtLine == 0) << c.what << ": " << trace.Text();
        if (c.refusedAtLine == 0) {
            // The document has no "Before", so an empty result proves that the tree was replaced.
            EXPECT_EQ(store.GetString("Before"), "") << c.what;
            continue;
        }
        EXPECT_EQ(store.GetString("Before"), "kept") << c.what;
        // Text without a file is reported as an unspecified file, with the line in parentheses.
        const std::string expected = "Document not read: <unspecified file>(" + std::to_string(c.refusedAtLine) +
            "): nested deeper than 64 levels";
        EXPECT_NE(trace.Text().find(expected), std::string::npos) << c.what << ": " << trace.Text();
    }

    // The deepest section allowed is read and written as any other.
    PropertyStore deep;
    ASSERT_TRUE(deep.LoadFromText(InfoNested(64)));
    std::string key;
    // Builds "S.S." and so on, one part per level, in front of "Key".
    for (int i = 0; i < 64; ++i)
        key += "S.";
    EXPECT_EQ(deep.GetString(key + "Key"), "1");
    PropertyStore again;
    ASSERT_TRUE(again.LoadFromText(deep.SaveToText()));
    EXPECT_EQ(again.GetString(key + "Key"), "1");
}

// "\a" is the bell character, which has to be written as an escape. The key with a blank needs
// quotes of its own in front of it, and "plain" is the same without them.
TEST(PropertyStore, QuotedKeyBeforeEscapedDataReadsBack)
{
    PropertyStore out;
    out.PutString("two words", "\ax");
    out.PutString("plain", "\a");
    PropertyStore in;
    const std::string text = out.SaveToText();
    ASSERT_TRUE(in.LoadFromText(text)) << text;
    EXPECT_TRUE(in.Tree() == out.Tree()) << text;
    EXPECT_EQ(in.GetString("two words"), "\ax");
    // The first 17 characters are 11 for the quoted key, one blank and 5 for the quoted data with
    // its escape.
    EXPECT_EQ(text.substr(0, 17), "\"two words\" \"\\ax\"");
}

// Replacing the given path itself would turn the link into a plain file and leave the real one
// old, so both are checked.
TEST(PropertyStore, SaveThroughALinkReplacesTheLinkedFile)
{
    TempFolder folder("propertystore-link");
    const std::string real = folder.Write("real.qvxprj", "Old 1\n");
    const std::string link = folder.File("link.qvxprj");
    std::filesystem::create_symlink(real, link);
    PropertyStore store;
    store.PutString("New", "2");
    ASSERT_TRUE(store.Save(link));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(real), "New 2\nComment \"VORNIKA Lintavo project file\"\n");
}

TEST(PropertyStore, WindowsTextsReadAsUtf8)
{
    PropertyStore store;
    // Single bytes as Windows-1252 has them: FC is u with diaeresis, 80 the euro sign. They are
    // not valid UTF-8 and are converted on reading.
    ASSERT_TRUE(store.LoadFromText("Signals\r\n{\r\n    Name01 D\xFCsseldorf\r\n    Name02 \x80uro\r\n}\r\n"));
    EXPECT_EQ(store.GetString("Signals.Name01"), "D\xC3\xBCsseldorf");
    EXPECT_EQ(store.GetString("Signals.Name02"), "\xE2\x82\xACuro");
    // UTF-8 stays as it is.
    ASSERT_TRUE(store.LoadFromText("Name \"D\xC3\xBCsseldorf\"\n"));
    // Text that is already valid UTF-8 must not be converted a second time.
    EXPECT_EQ(store.GetString("Name"), "D\xC3\xBCsseldorf");
}

// Without its quotes "#key" would look like a directive, and the store would refuse the text it
// has just written.
TEST(PropertyStore, DirectiveLikeKeyBeforeEscapedDataReadsBack)
{
    PropertyStore out;
    out.PutString("#key", "\ax");
    const std::string text = out.SaveToText();
    EXPECT_EQ(text.substr(0, 13), "\"#key\" \"\\ax\"\n");
    PropertyStore in;
    ASSERT_TRUE(in.LoadFromText(text)) << text;
    EXPECT_TRUE(in.Tree() == out.Tree()) << text;
}

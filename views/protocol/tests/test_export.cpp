// The exporters and the export run: the exact bytes for plain input, text that needs
// escaping read back by Python's csv module, an HTML5 parser and pdflatex, progress,
// stops, failures (a full disk), predecessors, exclusions and the thread that owns a run.

#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/Process.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "views/protocol/core/TelegramExport.h"
#include "views/protocol/tests/ProtocolFixtures.h"

#include "libqvxcommon/files/Catalogue.h"

#include <gtest/gtest.h>
#include <wx/init.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <unistd.h>

using namespace qvx::protocol;
using namespace qvx::protocol::testing;

namespace {

std::string ReadFile(const std::string& path)
{
    return qvx::common::ReadWholeFile(path, 64 << 20).bytes;
}

// done and error are kept apart, so a test can see a run that reported the wrong one of them, or
// neither.
struct ExportOutcome {
    std::vector<int> progress;
    bool done = false;
    std::string error;
    std::string bytes;
};

// Runs an export to its end and collects what it reported. The callbacks refer to the local r, so
// none may be called after the function returns. The stop flag stays false throughout, and the
// file is read after the run, when it is complete.
ExportOutcome RunExport(ExportJob job, EventSource& events)
{
    ExportOutcome r;
    ExportReport report;
    report.progress = [&](int p) { r.progress.push_back(p); };
    report.done = [&] { r.done = true; };
    report.error = [&](const std::string& e) { r.error = e; };
    std::atomic<bool> stop{false};
    RunTelegramExport(job, events, report, stop);
    r.bytes = ReadFile(job.path);
    return r;
}

// The example telegram: number 1 at 1.5 s with a box Cmd 03 in black on C0FFC0.
struct Example {
    // Members are destroyed in reverse order, so the folder, declared first, outlives the job that
    // holds a path inside it.
    qvx::testsupport::TempFolder folder;
    VectorEventSource events{MakeEvents({{'A', 1500000000, '3'}})};
    ExportJob job;
    Example(ExportFormat format)
    {
        // A sequence is the index of a telegram's first and last event, both included: {0, 0} is
        // the single event above.
        job.sequences.entries = {{0, 0}};
        job.templateText = "function out() box.text{caption = 'Cmd', text = '03', fg = 0, bg = 0xC0FFC0} end";
        job.prefix = kPrefixNumber | kPrefixTime;
        // The fields choose the columns and their order. Number and Time(s) come from the prefix
        // flags, Cmd from the box of that caption.
        job.fields = {"Number", "Time(s)", "Cmd"};
        job.format = format;
        job.path = folder.Path() + "/out";
    }
};

TEST(Exporters, PlainInputGivesTheKnownBytes)
{
    // The cells of the two prefix fields have the default colours, black on white; the box has its
    // own background.
    const std::string latexCell = "\\color{000000}\\cellcolor{FFFFFF}\\tbox{Number}{1} &\n"
                                  "\\color{000000}\\cellcolor{FFFFFF}\\tbox{Time(s)}{1.5} &\n"
                                  "\\color{000000}\\cellcolor{C0FFC0}\\tbox{Cmd}{03}";
    // A CSV row ends with one line feed; the second one ends the document. LaTeX defines each
    // colour once, named by its hex digits and in the order of these names: C0FFC0 comes before
    // FFFFFF although a cell uses it later.
    const std::pair<ExportFormat, std::string> cases[] = {
        {ExportFormat::kCsv, "\"Number\",\"Time(s)\",\"Cmd\"\n\"1\",\"1.5\",\"03\"\n\n"},
        {ExportFormat::kText, "Number(1) Time(s)(1.5) Cmd(03) \n"},
        {ExportFormat::kHtml,
         "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><style type=\"text/css\">table { border-collapse: "
         "collapse; font-family:sans-serif}td { border: 1px solid black; padding: 2px; }</style></head><body>\n"
         "<table><tbody><tr>\n"
         "<td style=\"background-color:#FFFFFF;color:#000000;\">Number<br>1</td>"
         "<td style=\"background-color:#FFFFFF;color:#000000;\">Time(s)<br>1.5</td>"
         "<td style=\"background-color:#C0FFC0;color:#000000;\">Cmd<br>03</td>"
         "</tr></tbody></table>\n</body></html>"},
        {ExportFormat::kLatex,
         "\\definecolor{000000}{HTML}{000000}\n\\definecolor{C0FFC0}{HTML}{C0FFC0}\n"
         "\\definecolor{FFFFFF}{HTML}{FFFFFF}\n"
         "\\providecommand{\\tbox}[2]{\\vtop{\\hbox{\\strut #1}\\hbox{\\strut #2}}}\n{\\footnotesize\n"
         "\\setlength{\\tabcolsep}{0.3em}\n\\renewcommand{\\arraystretch}{1.3}\n\\begin{tabular}{*{100}{|c}|}\n"
         "\\hline\n" +
             latexCell + " \\\\\n\\hline\n\\end{tabular}\n}\n\n"},
    };
    // A new Example for each format has its own folder, so no file of the format before can be
    // mistaken for a result.
    for (const auto& [format, bytes] : cases) {
        Example example(format);
        const ExportOutcome r = RunExport(example.job, example.events);
        EXPECT_TRUE(r.done) << r.error;
        EXPECT_EQ(r.bytes, bytes);
        // One telegram of one is already 100 percent, so there is a single report.
        EXPECT_EQ(r.progress, std::vector<int>{100});
    }
}

TEST(Exporters, EscapingPerFormat)
{
    // A \x escape takes as many hex digits as follow it. Here o and p come next, which are none; a
    // letter from a to f in their place would become part of the byte.
    const std::string nasty = "a\"b,c<d>&e\\f~g^h#i$j_k%l{m}n\x01o\xE9p\nq";
    // CSV doubles quotes; HTML escapes markup; LaTeX escapes in one pass; invalid UTF-8
    // is read as Latin-1, control characters are shown as dots.
    std::string csv;
    // The line feed is treated differently per format: CSV keeps it inside the quotes, HTML makes
    // it a br element and LaTeX a space. The byte E9 becomes C3 A9, which is the same character in
    // UTF-8.
    ExporterCSV exporterCsv({"x"});
    exporterCsv.AddField("x", ExportCell{nasty});
    EXPECT_EQ(exporterCsv.FormatTelegram(), "\"a\"\"b,c<d>&e\\f~g^h#i$j_k%l{m}n.o\xC3\xA9p\nq\"\n");
    EXPECT_EQ(ExporterHTML::Escape(nasty), "a&quot;b,c&lt;d&gt;&amp;e\\f~g^h#i$j_k%l{m}n.o\xC3\xA9p<br>q");
    EXPECT_EQ(ExporterLatex::Escape(nasty),
              "a\"b,c<d>\\&e\\textbackslash{}f\\textasciitilde{}g\\textasciicircum{}h"
              "\\#i\\$j\\_k\\%l\\{m\\}n.o\xC3\xA9p q");
    // Left as it is, the percent sign would start a LaTeX comment and swallow the rest of the
    // line.
    EXPECT_EQ(ExporterLatex::Escape("50% a_b"), "50\\% a\\_b");
    // Decided per character: valid UTF-8 stays beside a byte that is read as Latin-1.
    const std::string mixed = "\xE2\x82\xAC ok \xE9";
    // E2 82 AC is a complete UTF-8 character and stays. E9 would start a sequence of three bytes,
    // but the text ends there, so it is converted by itself.
    const std::string mixedUtf8 = "\xE2\x82\xAC ok \xC3\xA9";
    // The text is used as column name too, which sends the header row through the same conversion.
    // The constructor and AddField get the same unconverted name.
    ExporterCSV mixedCsv({mixed});
    mixedCsv.AddField(mixed, ExportCell{mixed});
    EXPECT_EQ(mixedCsv.DocumentStart() + mixedCsv.FormatTelegram(), "\"" + mixedUtf8 + "\"\n\"" + mixedUtf8 + "\"\n");
    EXPECT_EQ(ExporterHTML::Escape(mixed), mixedUtf8);
    EXPECT_EQ(ExporterLatex::Escape(mixed), mixedUtf8);
}

// Telegrams whose boxes hold every character a format gives a meaning, for the readers.
ExportJob NastyJob(const std::string& path, ExportFormat format, int boxes)
{
    ExportJob job;
    job.sequences.entries = {{0, 0}, {1, 1}};
    // Two layers of escapes: C++ turns \\n into \n, which Lua reads as a line feed, and four
    // backslashes end up as one. Lua's \1 and \233 are decimal, so they are the bytes 01 and E9,
    // which the exporters show as a dot and an e with an acute accent.
    job.templateText = "function out() for i = 1, " + std::to_string(boxes) +
        " do box.text{caption = 'c' .. i, text = 'q\"u,o\\n' .. '<b>&amp;\\\\~^#$_%{}\\1\\233'} end end";
    job.fields.push_back("Number");
    for (int i = 1; i <= boxes; ++i) {
        job.fields.push_back("c" + std::to_string(i));
    }
    job.prefix = kPrefixNumber;
    job.format = format;
    job.path = path;
    // first and last are indexes from 0 and both included, so 1 takes in the second telegram.
    job.last = 1;
    return job;
}

qvx::testsupport::RunResult Exec(const std::vector<std::string>& command)
{
    // The first element is the program and the rest its arguments, so the command must not be
    // empty.
    return qvx::testsupport::RunProgram(command[0], std::vector<std::string>(command.begin() + 1, command.end()));
}

std::string Python()
{
    // Where /usr/bin/python3 can be executed it is used, whatever other python3 the search path
    // may offer.
    return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

TEST(Exporters, ReadersAcceptTheFiles)
{
    qvx::testsupport::TempFolder folder;
    VectorEventSource events(MakeEvents({{'A', 1000, 'a'}, {'A', 2000, 'b'}}));

    // CSV: every row has all columns, the texts come back exactly.
    ExportJob csv = NastyJob(folder.Path() + "/t.csv", ExportFormat::kCsv, 3);
    // ASSERT and not EXPECT: without a finished export there is nothing for the reader to check.
    ASSERT_TRUE(RunExport(csv, events).done);
    // The four rows are the header, two telegrams and the empty line at the document's end, which
    // the csv module returns as an empty list. Opening with newline='' leaves the line feed inside
    // the quoted text untouched.
    const std::string csvCheck =
        "import csv,sys\nrows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
        "assert rows[0]==['Number','c1','c2','c3'],rows[0]\n"
        "assert rows[1][1]=='q\"u,o\\n<b>&amp;\\\\~^#$_%{}.\\u00e9',repr(rows[1][1])\n"
        "assert len(rows)==4 and rows[3]==[],rows\n";
    auto r = Exec({Python(), "-c", csvCheck, csv.path});
    EXPECT_EQ(r.status, 0) << r.err;

    // HTML: a strict HTML5 parser finds no error.
    ExportJob html = NastyJob(folder.Path() + "/t.html", ExportFormat::kHtml, 3);
    ASSERT_TRUE(RunExport(html, events).done);
    // In strict mode html5lib raises an exception at the first parse error; Python then ends with
    // a status other than 0 and its traceback is in r.err.
    const std::string htmlCheck = "import html5lib,sys\np=html5lib.HTMLParser(strict=True)\n"
                                  "d=p.parse(open(sys.argv[1],'rb').read())\n"
                                  "assert 'q\"u,o' in ''.join(d.itertext())\n";
    r = Exec({Python(), "-c", htmlCheck, html.path});
    EXPECT_EQ(r.status, 0) << r.err;

    // LaTeX: compiles in a minimal document, also with more than 100 fields (one run:
    // pdflatex is slow).
    if (Exec({"/bin/sh", "-c", "command -v pdflatex"}).status != 0) {
        // The skip leaves the test function, so LaTeX has to stay the last part: the CSV and HTML
        // checks have run by then.
        GTEST_SKIP() << "pdflatex is not installed (scripts/install-deps.sh installs it)";
    }
    for (int boxes : {130}) {
        ExportJob latex = NastyJob(folder.Path() + "/body.tex", ExportFormat::kLatex, boxes);
        // Number and c1 to c130 are 131 fields, more than the 100 columns a tabular of the export
        // declares. For 130 boxes the resize changes nothing; it would cut the list for a larger
        // number.
        latex.fields.resize(std::min<std::size_t>(latex.fields.size(), 131));
        ASSERT_TRUE(RunExport(latex, events).done);
        // xcolor with the table option provides the \cellcolor the export uses. The \input is
        // relative, which is why the command below changes to the folder first.
        std::ofstream(folder.Path() + "/doc.tex") << "\\documentclass{article}\n\\usepackage[table]{xcolor}\n"
                                                     "\\usepackage[T1]{fontenc}\n\\begin{document}\n"
                                                     "\\input{body.tex}\n\\end{document}\n";
        r = Exec({"/bin/sh", "-c",
                  "cd '" + folder.Path() + "' && pdflatex -interaction=nonstopmode -halt-on-error doc.tex"});
        // pdflatex writes its errors to standard output, so that is what a failure shows.
        EXPECT_EQ(r.status, 0) << boxes << " fields:\n" << r.out;
    }
}

TEST(ExportRun, FailuresAreReportedAndNeverDone)
{
    qvx::testsupport::TempFolder folder;
    VectorEventSource events(MakeEvents(TextBytes('A', "abcd", 1000, 1000)));
    // Each case changes one thing in a job that would otherwise succeed, so the error can be
    // traced to that change.
    struct Case {
        const char* name;
        std::function<void(ExportJob&)> change;
        const char* error;
        const char* bytes; // what the file holds afterwards (nullptr: not checked)
    };
    const Case cases[] = {
        {"no telegrams", [](ExportJob& j) { j.sequences.entries.clear(); }, "Export failed - no telegrams available!",
         nullptr},
        {"file cannot be made", [&](ExportJob& j) { j.path = folder.Path() + "/no/such/folder"; },
         "Cannot create the export file - permission denied!", nullptr},
        {"out fails on the third telegram",
         [](ExportJob& j) {
             // In Lua an empty string counts as true, so the text would be empty if a global tg
             // existed; the x in the expected file shows that there is none. Telegrams 1 and 2 are
             // in the file, the third is not, and the line feed that ends a finished document is
             // missing.
             j.templateText = "function out() box.text{caption='c', text=tg and '' or 'x'}"
                              " if telegrams.this():number() == 3 then error('three') end end";
         },
         "Invalid telegram 3\ntemplate:1: three", "\"c\"\n\"x\"\n\"x\"\n"},
        {"a full disk", [](ExportJob& j) { j.path = "/dev/full"; },
         "Cannot write the export file: No space left on device", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExportJob job;
        job.sequences.entries = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
        job.templateText = "function out() box.text{caption = 'c', text = 'x'} end";
        job.fields = {"c"};
        job.last = 3;
        job.path = folder.Path() + "/out.csv";
        c.change(job);
        ExportOutcome r;
        // progress is left unset here, so a run has to cope with a report that lacks a callback.
        ExportReport report;
        report.done = [&] { r.done = true; };
        report.error = [&](const std::string& e) { r.error = e; };
        std::atomic<bool> stop{false};
        RunTelegramExport(job, events, report, stop);
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.error, c.error);
        // /dev/full gives zero bytes when read and not what was written, so that case has no
        // expected bytes.
        if (c.bytes != nullptr) {
            EXPECT_EQ(ReadFile(job.path), c.bytes);
        }
    }
}

TEST(ExportRun, FailuresSpeakTheUsersLanguage)
{
    // The object keeps wxWidgets initialised until the end of the test, while the translations are
    // in use.
    wxInitializer toolkit;
    ASSERT_TRUE(toolkit.IsOk());
    // true loads the German texts, and they apply to the whole process. Up to the call that
    // switches back, the checks are EXPECTs: a failing ASSERT would return early and leave German
    // to the tests that follow.
    ASSERT_TRUE(qvx::common::LoadProgramTexts(true));
    qvx::testsupport::TempFolder folder;
    VectorEventSource events(MakeEvents(TextBytes('A', "ab", 1000, 1000)));
    ExportJob job;
    job.sequences.entries = {{0, 0}, {1, 1}};
    job.templateText = "function out() error('two') end";
    job.fields = {"c"};
    job.last = 1;
    job.path = folder.Path() + "/out.csv";
    std::string error;
    ExportReport report;
    report.error = [&](const std::string& e) { error = e; };
    std::atomic<bool> stop{false};
    RunTelegramExport(job, events, report, stop);
    // The first line is translated; what follows is Lua's own message and stays as it is.
    EXPECT_EQ(error, "Ung\xC3\xBCltiges Telegramm 1\ntemplate:1: two");
    // The same job and report are used again, now without telegrams; the new error replaces the
    // old one.
    job.sequences.entries.clear();
    RunTelegramExport(job, events, report, stop);
    EXPECT_EQ(error, "Export fehlgeschlagen - keine Telegramme vorhanden!");
    ASSERT_TRUE(qvx::common::LoadProgramTexts(false));
}

TEST(ExportRun, RangeExclusionsAndPrefixFields)
{
    qvx::testsupport::TempFolder folder;
    // Telegrams at 1 s, 2 s, ... of two bytes each, at bit rate 0 (no character time):
    // the length and distance come from the direction line (line 4 of A).
    std::vector<Byte> bytes;
    for (int i = 0; i < 6; ++i) {
        // The additional 1000 ns show up as the last digit of 1.000001, so a time cut to fewer
        // decimals is noticed.
        const std::uint64_t t = 1000000000ULL * static_cast<std::uint64_t>(i + 1) + 1000;
        bytes.push_back({'A', t, 'a'});
        bytes.push_back({'A', t + 1000000, 'b'});
    }
    bytes.push_back({'A', 1003000000000ULL + 123456789, 'z'}); // after 1000 s
    VectorEventSource events(MakeEvents(bytes));
    ExportJob job;
    for (int i = 0; i < 6; ++i) {
        // Telegram i has the events 2i and 2i + 1: the sixth has 10 and 11, and the single late
        // byte is event 12.
        job.sequences.entries.push_back({2 * i, 2 * i + 1});
    }
    job.sequences.entries.push_back({12, 12});
    job.sequences.open[0] = 6; // the last one is still being built
    // Telegram 6 gets the hidden box alone. That caption is not among the fields, so the telegram
    // counts as empty although its template made a box.
    job.templateText = "function out() if telegrams.this():number() ~= 6 then box.text{caption = 'c', text = 'x'} end "
                       "box.text{caption = 'hidden', text = 'h'} end";
    job.fields = {"Number", "Time(s)", "Length(s)", "Distance(s)", "c"};
    job.prefix = kPrefixNumber | kPrefixTime | kPrefixLength | kPrefixDistance;
    job.first = 4; // telegram 5: its distance is measured from the end of telegram 4
    job.last = 6;
    job.path = folder.Path() + "/out.csv";
    // The length runs to the end of the last character: 1 ms between the two starts plus 1 ms is
    // 0.002. Telegram 4 thus ends at 4.002001, and telegram 5 starts at 5.000001, which gives the
    // distance 0.998.
    job.characterTime = 0.001;
    ExportOutcome r = RunExport(job, events);
    EXPECT_TRUE(r.done) << r.error;
    // Telegram 6 has no ticked box (empty), telegram 7 is incomplete: both left out.
    EXPECT_EQ(r.bytes,
              "\"Number\",\"Time(s)\",\"Length(s)\",\"Distance(s)\",\"c\"\n"
              "\"5\",\"5.000001\",\"0.002\",\"0.998\",\"x\"\n\n");
    // Telegrams that are left out count as well: one of three is 33, two are 66 (rounded down),
    // three are 100.
    EXPECT_EQ(r.progress, (std::vector<int>{33, 66, 100}));

    // Both exclusions are on by default, as the run above shows. With them off and first at 0, all
    // seven telegrams are exported.
    job.excludeEmpty = job.excludeIncomplete = false;
    job.first = 0;
    r = RunExport(job, events);
    // The first telegram's distance is its time (six significant digits).
    EXPECT_NE(r.bytes.find("\"1\",\"1.000001\",\"0.002\",\"1\",\"x\"\n"), std::string::npos) << r.bytes;
    // Seconds to the nanosecond after 1000 s.
    EXPECT_NE(r.bytes.find("\"7\",\"1003.123456789\",\"0.001\""), std::string::npos) << r.bytes;

    // Without a character time, nothing is infinite.
    job.characterTime = 0;
    r = RunExport(job, events);
    // The search covers the whole file including the header, so no field name or box text of this
    // test may contain these letters.
    EXPECT_EQ(r.bytes.find("inf"), std::string::npos) << r.bytes;
}

TEST(ExportRun, DateTimeAddsTheStartTimeAndItsOffset)
{
    // 2040-01-01 00:00:00 UTC is past the 32-bit seconds of 2038.
    EXPECT_EQ(FormatDateTimeField(2208988800u, 0, 1500000000), "Sun Jan  1 00:00:01 2040 +500000000 ns");
    // The second argument is an offset in seconds, so 3600 moves midnight to 01:00:00. Whole
    // seconds of the third argument go into the clock time and the rest is shown: 1500000000 above
    // became one second and 500000000 ns, while 7 stays 7.
    EXPECT_EQ(FormatDateTimeField(0, 3600, 7), "Thu Jan  1 01:00:00 1970 +7 ns");
    // Safe off the GUI thread: formatted on several threads at once.
    std::vector<std::thread> threads;
    // Atomic because four threads may count at the same time. They make 800 calls together, and
    // the result is checked after the joins.
    std::atomic<int> wrong{0};
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            for (int k = 0; k < 200; ++k)
                if (FormatDateTimeField(0, 0, 0) != "Thu Jan  1 00:00:00 1970 +0 ns")
                    ++wrong;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ExportRun, ProgressIsPostedOnlyWhenThePercentageChanges)
{
    qvx::testsupport::TempFolder folder;
    VectorEventSource events(MakeEvents({{'A', 1, 'a'}}));
    ExportJob job;
    // The 1000 telegrams share one event; a sequence is just a pair of indexes.
    job.sequences.entries.assign(1000, Sequence{0, 0});
    job.templateText = "function out() end";
    job.last = 999;
    job.path = folder.Path() + "/out.txt";
    job.format = ExportFormat::kText;
    const ExportOutcome r = RunExport(job, events);
    ASSERT_TRUE(r.done);
    // Ten telegrams make one percent. The first nine are still at 0, which is not reported, so the
    // reports run from 1 to 100. The template makes no box, yet the telegrams left out as empty
    // still move the progress.
    ASSERT_EQ(r.progress.size(), 100u);
    EXPECT_EQ(r.progress.front(), 1);
    EXPECT_EQ(r.progress.back(), 100);
}

TEST(TelegramExport, OneRunAtATimeAndAStopEndsTheDocument)
{
    qvx::testsupport::TempFolder folder;
    ExportJob job;
    // The number is large because the run must still be going when the second Start and then Stop
    // are called.
    job.sequences.entries.assign(100000, Sequence{0, 0});
    job.templateText = "function out() box.text{caption = 'c', text = 'x'} end";
    job.fields = {"c"};
    job.format = ExportFormat::kHtml;
    job.last = 99999;
    job.path = folder.Path() + "/out.html";

    // The mutex guards started, done and error, which the callbacks write while the test's own
    // thread waits for them.
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    std::string error;
    ExportReport report;
    report.progress = [&](int) {
        std::lock_guard lock(mutex);
        started = true;
        changed.notify_all();
    };
    report.done = [&] {
        std::lock_guard lock(mutex);
        done = true;
        changed.notify_all();
    };
    report.error = [&](const std::string& e) {
        std::lock_guard lock(mutex);
        error = e;
        changed.notify_all();
    };
    // The exporter gets a function that makes the events and not a source of its own, so each run
    // can open a new one.
    auto events = [](std::string&) -> std::unique_ptr<EventSource> {
        return std::make_unique<VectorEventSource>(MakeEvents({{'A', 1, 'a'}}));
    };
    // Declared after everything the callbacks refer to, so it is destroyed before them.
    TelegramExport exporter;
    ASSERT_TRUE(exporter.Start(job, events, report));
    EXPECT_FALSE(exporter.Start(job, events, report)); // one at a time
    {
        std::unique_lock lock(mutex);
        // The condition is checked before waiting, so a progress report that came earlier is not
        // missed. The time limit keeps a run that never reports from blocking the test.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return started; }));
    }
    // done, error and the file are read below without the mutex; this relies on Stop returning
    // after the run has ended.
    exporter.Stop();
    EXPECT_FALSE(exporter.IsRunning());
    // A stopped run counts as done and not as failed, and its document is still closed properly.
    EXPECT_TRUE(done) << error;
    const std::string bytes = ReadFile(job.path);
    // 14 is the length of the two closing tags together.
    EXPECT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(bytes.size() - 14), "</body></html>");

    // Events that cannot be opened.
    done = false;
    // The same exporter can be started again after Stop. Start returns true even though no events
    // can be opened: that failure arrives through the error callback.
    ASSERT_TRUE(exporter.Start(
        job, [](std::string&) { return std::unique_ptr<EventSource>(); }, report));
    exporter.Stop();
    EXPECT_EQ(error, "Cannot open record cache!");
    EXPECT_FALSE(done);
}

} // namespace

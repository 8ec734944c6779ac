/*
 * Checks that a note put together from KeptRecordNoteLine lines is split by ReadKeptRecordNote
 * into saved and kept paths, each list with one path per line.
 */
#include "server/core/KeptRecordNote.h"

#include <gtest/gtest.h>

namespace {

using qvx::server::KeptRecordNoteLine;
using qvx::server::ReadKeptRecordNote;

TEST(KeptRecordNote, SavedAndKeptRecordsAreToldApart)
{
    struct Case {
        std::string note;
        std::string saved;
        std::string kept;
    };
    // Paths keep their order within each list. Carriage returns and empty lines are dropped, and a
    // "saved" mark with no path after it adds nothing.
    const Case cases[] = {
        {KeptRecordNoteLine(true, "/h/a b.qvxlog"), "/h/a b.qvxlog\n", ""},
        {KeptRecordNoteLine(false, "/tmp/qvx-log-1.2.qvxlog"), "", "/tmp/qvx-log-1.2.qvxlog\n"},
        {KeptRecordNoteLine(true, "/s1") + KeptRecordNoteLine(false, "/k1") + KeptRecordNoteLine(true, "/s2"),
         "/s1\n/s2\n", "/k1\n"},
        {"/old/note/line\r\n\n", "", "/old/note/line\n"}, // an older note: paths alone, kept
        {"saved\t\n", "", ""},
    };
    for (const Case& c : cases) {
        const auto note = ReadKeptRecordNote(c.note);
        EXPECT_EQ(note.saved, c.saved) << c.note;
        EXPECT_EQ(note.kept, c.kept) << c.note;
    }
}

} // namespace

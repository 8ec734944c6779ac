/*
 * Checks the naming layer from the bottom up: the CRC text against known values, then a name put
 * together from a prefix and that CRC, then the names the programs use, each rebuilt here from its
 * parts.
 */
#include "libqvxcommon/ipc/SharedNames.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace qvx::ipc;

TEST(Crc32Text, KnownValuesAsUnsignedDecimal)
{
    struct Case {
        const char* text;
        const char* crc;
    };
    const Case cases[] = {
        {"", "0"},
        {"123456789", "3421780262"}, // the CRC-32 check value 0xCBF43926
        {"a", "3904355907"}, // top bit set: no sign
        {"The quick brown fox jumps over the lazy dog", "1095738169"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Crc32Text(c.text), c.crc) << c.text;
    // C3 A4 is the UTF-8 form of U+00E4, so both strings hold the same single character and must
    // share one hash.
    EXPECT_EQ(Crc32Text(wxString::FromUTF8("\xc3\xa4")), Crc32Text(wxString(wxT("\u00e4")))) << "hashed as UTF-8 bytes";
}

TEST(MakeSharedName, PrefixAndCrcOfNumberAndSuffix)
{
    EXPECT_EQ(MakeSharedName(1234, "anna", "qvx-info-"), "qvx-info-" + Crc32Text("1234anna"));
    // The number enters as signed decimal text, so -5 and "x" are hashed as "-5x".
    EXPECT_EQ(MakeSharedName(-5, "x", "p"), "p" + Crc32Text("-5x"));
    EXPECT_EQ(MakeSharedName(0, "", ""), Crc32Text("0"));
}

TEST(SharedNames, BuiltFromTheLoginNameAndUserId)
{
    const passwd* entry = getpwuid(geteuid());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(LoginName(), wxString::FromUTF8(entry->pw_name));
    EXPECT_EQ(UserSidText(), wxString::Format("%u", static_cast<unsigned>(geteuid())));

    EXPECT_EQ(InfoBlockName(4242), MakeSharedName(4242, LoginName(), "qvx-info-"));
    EXPECT_EQ(SyncBlockName(), "qvx-sync." + UserSidText());
    EXPECT_EQ(CountObjectName("/tmp/qvx-log-1.2"), "qvx-log-" + Crc32Text("/tmp/qvx-log-1.2"));
    EXPECT_EQ(CommandBlockName(), "qvx-cmdline." + Crc32Text(LoginName()));
}

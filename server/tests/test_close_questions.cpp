// A close of the views waits for a view that asks its user, and a view the
// user kept is one of the server's views again.
#include "server/core/CloseQuestions.h"

#include "libqvxcommon/core/ControlMessage.h"

#include <gtest/gtest.h>

#include <set>

using qvx::server::CloseQuestions;

namespace {

std::string Message(std::int32_t code, long pid, const std::string& arguments)
{
    return qvx::common::ControlMessage(code, static_cast<std::int32_t>(pid), "qvx_editor", arguments).ToText();
}

} // namespace

TEST(CloseQuestions, AnAskingViewHoldsTheCloseUntilItAnswersOrEnds)
{
    std::set<long> running = {100, 200};
    CloseQuestions questions([&](long pid) { return running.count(pid) != 0; });
    questions.StartClose();
    EXPECT_FALSE(questions.Asking());

    // Other codes, other words and broken texts count for nothing.
    for (const std::string& text : {Message(1, 100, "asking"), Message(4, 100, "ask"), std::string("|04|00000064|x"),
                                    std::string("asking")})
        questions.Note(text);
    EXPECT_FALSE(questions.Asking());

    questions.Note(Message(4, 100, "asking"));
    questions.Note(Message(4, 200, "asking"));
    EXPECT_TRUE(questions.Asking());
    questions.Note(Message(4, 100, "kept"));
    EXPECT_TRUE(questions.Asking()) << "200 still asks";
    EXPECT_EQ(questions.Kept(), 1);
    EXPECT_TRUE(questions.WasKept(100));
    running.erase(200); // answered "No" and ended
    EXPECT_FALSE(questions.Asking());
    EXPECT_FALSE(questions.WasKept(200));

    // The next close asks again: the old answer does not count.
    questions.StartClose();
    EXPECT_EQ(questions.Kept(), 0);
    EXPECT_FALSE(questions.WasKept(100));
    questions.Note(Message(4, 100, "asking"));
    questions.StartClose(); // a close while the question is open keeps waiting for it
    EXPECT_TRUE(questions.Asking());
}

/*
 * Tests attaching a viewer to the shared memory of a server process, which is found through its
 * process id. A TestServer owns the record; a ViewAttachment opens it, gives access to the shared
 * info and the events, and explains a refusal through the title and message of a Failure. The
 * cases cover a missing server, sharing in both directions and a record file that cannot be
 * opened.
 */
#include "viewer/frame/core/ViewAttachment.h"
#include "viewer/frame/testing/TestServer.h"

#include "libqvxcommon/ipc/SharedNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvx::app;
using qvx::testing::TestServer;

namespace {

bool SharedObjectExists(const wxString& name)
{
    // Linux shows POSIX shared memory objects as files here; plain concatenation also copes with a
    // name that begins with a slash.
    return std::filesystem::exists("/dev/shm/" + name.utf8_string());
}

// A process id that runs no server of ours: a child that has ended.
long EndedPid()
{
    const pid_t child = fork();
    // _exit skips the exit handlers and the stdio flush inherited from the test process.
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is reaped, an ended child still occupies its process id as a zombie.
    waitpid(child, &status, 0);
    return child;
}

} // namespace

TEST(ViewAttachment, WithoutAServerOneInfoErrorNamesTheBlockAndNothingIsLeftBehind)
{
    const long pid = EndedPid();
    const wxString name = qvx::ipc::InfoBlockName(pid);
    // A leftover block under this id would make the final check meaningless.
    ASSERT_FALSE(SharedObjectExists(name));
    ViewAttachment attachment;
    ViewAttachment::Failure failure;
    EXPECT_FALSE(attachment.Attach(pid, failure));
    EXPECT_FALSE(attachment.IsAttached());
    EXPECT_EQ(failure.title, "Shared Info Error");
    EXPECT_TRUE(failure.message.Contains(name)) << failure.message;
    EXPECT_FALSE(SharedObjectExists(name)) << "a viewer creates no block";
}

TEST(ViewAttachment, AttachesToTheServersRecordAndLeavesItIntact)
{
    TestServer server;
    server.AppendData(0, 'q', 10);
    const wxString name = qvx::ipc::InfoBlockName(server.Pid());
    {
        ViewAttachment attachment;
        ViewAttachment::Failure failure;
        ASSERT_TRUE(attachment.Attach(server.Pid(), failure)) << failure.message;
        EXPECT_EQ(attachment.Events()->Count(), 1u);
        EXPECT_EQ(attachment.Events()->At(0)->Data(), 'q');
        // The view writes its sync publications into the block.
        qvx::common::LogEvent e;
        e.SetNumber(5);
        (*attachment.Info())->SetSyncEvents(e, e);
        // A second attach (a view that re-attaches) cuts no one off.
        ASSERT_TRUE(attachment.Attach(server.Pid(), failure));
    }
    // The first attachment is destroyed by now, so this also covers its cleanup.
    EXPECT_TRUE(SharedObjectExists(name)) << "the viewer left the server's block";
    qvx::common::LogEvent first, second;
    server.Info().GetSyncEvents(first, second);
    EXPECT_EQ(first.Number(), 5u);
    server.AppendData(1, 'r', 20);
    ViewAttachment again;
    ViewAttachment::Failure failure;
    ASSERT_TRUE(again.Attach(server.Pid(), failure));
    EXPECT_EQ(again.Events()->Count(), 2u) << "the record and its count are still the server's";
}

TEST(ViewAttachment, ARecordFileThatCannotBeOpenedIsALogError)
{
    TestServer server;
    // The info block still exists, so attaching gets past it and fails on the record file, which
    // has its own title.
    server.Info().SetArrayFileName("/nonexistent/record.qvxlog");
    ViewAttachment attachment;
    ViewAttachment::Failure failure;
    EXPECT_FALSE(attachment.Attach(server.Pid(), failure));
    EXPECT_EQ(failure.title, "Shared Log Error");
    EXPECT_TRUE(failure.message.EndsWith("\n/nonexistent/record.qvxlog")) << failure.message;
}

/*
 * Checks how ChooseSaveFile turns a picked name into the path to save to, without opening a real
 * file chooser. A substitute picker records each request and returns `answer`, which the blocks
 * change as they go, while a ModalDialogAnswerer in each block answers and records the message
 * boxes. The blocks share the folder and the request list, so the final count covers them all.
 */
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"

#include <gtest/gtest.h>

#include <vector>

using qvx::common::ChooseSaveFile;
using qvx::common::ExtensionRule;
using qvx::common::FileChoice;
using qvx::common::FileNameRequest;
using qvx::guitest::ModalDialogAnswerer;

namespace {

// Installs a picker for one scope and sets an empty one at its end, even when an ASSERT leaves the
// test early. Without that, the installed picker would still refer to locals of the finished test.
struct PickerGuard {
    explicit PickerGuard(qvx::common::FileNamePicker picker) { qvx::common::SetFileNamePicker(std::move(picker)); }
    ~PickerGuard() { qvx::common::SetFileNamePicker({}); }
};

} // namespace

TEST(ChooseSaveFile, AsksOnceAboutTheForcedNameAndTellsWhyAFolderIsRefused)
{
    qvx::testsupport::TempFolder folder;
    const wxString typed = wxString::FromUTF8(folder.File("trace.txt"));
    // Only trace.qvxlog exists, not the typed trace.txt, so a question proves that the check uses
    // the name after its extension was replaced.
    const wxString target = wxString::FromUTF8(folder.Write("trace.qvxlog", "old"));
    std::vector<FileNameRequest> requests;
    wxString answer = typed;
    PickerGuard picker([&](const FileNameRequest& r) {
        requests.push_back(r);
        return answer;
    });
    const FileChoice choice(FileChoice::Mode::Save, "qvxlog", ExtensionRule::Replace);
    FileNameRequest request;
    request.title = "Save selection";

    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_NO);
        EXPECT_EQ(ChooseSaveFile(request, choice), "") << "the user keeps the existing file";
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_NE(answers.Seen()[0].message.Find(target), wxNOT_FOUND) << answers.Seen()[0].message;
    }
    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_YES);
        EXPECT_EQ(ChooseSaveFile(request, choice), target);
        EXPECT_EQ(answers.Seen().size(), 1u);
    }
    {
        ModalDialogAnswerer answers;
        // The extension is replaced here too, but no new.qvxlog exists yet.
        answer = wxString::FromUTF8(folder.File("new.dat"));
        EXPECT_EQ(ChooseSaveFile(request, choice), wxString::FromUTF8(folder.File("new.qvxlog")));
        EXPECT_TRUE(answers.Seen().empty()) << "a new file is not asked about";
    }
    {
        ModalDialogAnswerer answers;
        answers.Answer(wxID_OK);
        // The folder "gone" was never created, so the choice is refused with a message that names
        // it.
        answer = wxString::FromUTF8(folder.File("gone/x"));
        EXPECT_EQ(ChooseSaveFile(request, choice), "");
        ASSERT_EQ(answers.Seen().size(), 1u);
        EXPECT_NE(answers.Seen()[0].message.Find("gone"), wxNOT_FOUND) << answers.Seen()[0].message;
    }
    {
        ModalDialogAnswerer answers;
        // An empty name is how the picker reports that the user cancelled.
        answer = "";
        EXPECT_EQ(ChooseSaveFile(request, choice), "") << "a cancelled chooser asks nothing more";
        EXPECT_TRUE(answers.Seen().empty());
    }
    // One request for each of the five calls: a refusal or a No does not open the chooser again.
    EXPECT_EQ(requests.size(), 5u);
    EXPECT_TRUE(requests[0].save);
}

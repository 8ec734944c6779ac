// The data view's jobs in this process over the test server: saving and
// exporting a selection on a worker thread with the status bar's gauge and
// stop button, the file names and dialogs answered as a user would.
#include "libqvxcommon/gui/FileNamePrompt.h"
#include "libqvxcommon/testing/CsvReadBack.h"
#include "libqvxcommon/testing/GuiTest.h"
#include "libqvxcommon/testing/TempFolder.h"
#include "viewer/frame/gui/wxCSVDialog.h"
#include "viewer/frame/gui/wxProgressStatusBar.h"
#include "views/data/app/DataViewMenus.h"
#include "views/data/core/WorkerThread.h"
#include "views/data/tests/gui/DataViewFixture.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace qvx::guitest;
using namespace qvx::dataviewtest;
using qvx::common::FileNameRequest;
using qvx::common::LogEvent;
using qvx::testing::TestServer;
using qvx::testing::TestServerOptions;
namespace dv = qvx::app::dataview;

namespace {

using qvx::testsupport::ReadFile;

// A command handled at once, with nothing else of the queue in between.
void CommandNow(const DataFrame& frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame.frame);
    frame->GetEventHandler()->ProcessEvent(event);
}

bool MenuEnabled(const DataFrame& frame, int id)
{
    return frame->GetMenuBar()->IsEnabled(id);
}

// The file picker answers with `path` and keeps what it was asked.
struct Picker {
    std::vector<FileNameRequest> requests;
    std::string path;
    Picker()
    {
        qvx::common::SetFileNamePicker([this](const FileNameRequest& r) {
            requests.push_back(r);
            return wxString::FromUTF8(path);
        });
    }
    ~Picker() { qvx::common::SetFileNamePicker({}); }
};

std::size_t FilesIn(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Holds every job at its first progress step of at least `percent` until
// the job is asked to stop (or the hold is released), as a long job on a
// slow disk would be there.
class HeldJob {
public:
    explicit HeldJob(int percent)
    {
        dv::WorkerThread::SetProgressHook([this, percent](int, int at, const std::function<bool()>& stopRequested) {
            if (at < percent || released_)
                return;
            holding_ = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!released_ && !stopRequested() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holding_ = false;
        });
    }
    ~HeldJob()
    {
        Release();
        dv::WorkerThread::SetProgressHook({});
    }
    bool Holding() const { return holding_; }
    void Release() { released_ = true; }

private:
    std::atomic<bool> holding_{false};
    std::atomic<bool> released_{false};
};

bool WaitForJobEnd(const DataFrame& frame)
{
    return WaitUntil([&] { return frame->Job() == nullptr; }, std::chrono::seconds(60));
}

// Bytes of both inputs with a gap marker: what view A saves is every
// byte of input A, nothing else.
std::string AppendMixedRecord(TestServer& server, int count)
{
    std::string bytesOfA;
    for (int i = 0; i < count; ++i) {
        const int input = i % 3 == 2 ? 1 : 0;
        const auto value = static_cast<std::uint16_t>((i * 7) & 0x1FF);
        server.AppendData(input, value, 1000u + 1000u * static_cast<std::uint64_t>(i));
        if (input == 0)
            bytesOfA.push_back(static_cast<char>(value & 0xFF));
        if (i == count / 2)
            AppendGap(server, 0, 1000u + 1000u * static_cast<std::uint64_t>(i) + 500);
    }
    return bytesOfA;
}

} // namespace

TEST(DataJobs, SaveSelectionAsksOnceForTheForcedNameAndWritesTheViewsBytes)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    const std::string bytesOfA = AppendMixedRecord(server, 3000);
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    EXPECT_FALSE(MenuEnabled(frame, dv::kSaveSelection)) << "nothing selected";
    Menu(frame, dv::kSelectAll);
    ASSERT_TRUE(MenuEnabled(frame, dv::kSaveSelection));

    // "x.txt" is saved as "x.bin", which exists: the question is about x.bin, once.
    const std::string target = folder.Path() + "/x.bin";
    std::ofstream(target) << "old";
    Picker picker;
    picker.path = folder.Path() + "/x.txt";
    ModalDialogAnswerer answers;
    answers.Answer(wxID_YES);
    Menu(frame, dv::kSaveSelection);
    ASSERT_EQ(picker.requests.size(), 1u);
    EXPECT_EQ(picker.requests[0].title, "Save selection");
    EXPECT_EQ(picker.requests[0].name, "log.bin");
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.find("x.bin"), wxString::npos) << answers.Seen()[0].message;
    ASSERT_TRUE(WaitForJobEnd(frame));
    EXPECT_EQ(ReadFile(target), bytesOfA);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/x.txt"));
    EXPECT_FALSE(frame->ProgressBar()->Gauge()->IsShown());
    EXPECT_TRUE(MenuEnabled(frame, dv::kSaveSelection));
    EXPECT_TRUE(MenuEnabled(frame, dv::kCopy));

    // The next save proposes the last one's folder and name.
    picker.path.clear();
    Menu(frame, dv::kSaveSelection);
    ASSERT_EQ(picker.requests.size(), 2u);
    EXPECT_EQ(picker.requests[1].folder, wxString::FromUTF8(folder.Path()));
    EXPECT_EQ(picker.requests[1].name, "x.bin");
    EXPECT_EQ(frame->Job(), nullptr) << "a cancelled chooser starts nothing";
}

TEST(DataJobs, AStopDuringASaveKeepsNoFileAndAFailureIsToldWithTheFile)
{
    TestServerOptions options;
    options.capacity = 2100000;
    TestServer server(options);
    for (std::uint32_t i = 0; i < 2000000; ++i)
        server.AppendData(0, static_cast<std::uint16_t>(i & 0xFF), 1000u + 1000u * i);
    qvx::testsupport::TempFolder folder;
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, dv::kSelectAll);
    Picker picker;
    picker.path = folder.Path() + "/big.bin";

    // While it runs: the gauge and the stop button show, save and copy wait.
    // The job is held at 30 %, with part of the file written, until the stop.
    HeldJob held(30);
    Menu(frame, dv::kSaveSelection);
    ASSERT_NE(frame->Job(), nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        ProcessEvents();
        return held.Holding() && frame->ProgressBar()->Gauge()->GetValue() == 30;
    })) << "the gauge shows the job's progress";
    EXPECT_FALSE(MenuEnabled(frame, dv::kSaveSelection));
    EXPECT_FALSE(MenuEnabled(frame, dv::kCopy));
    EXPECT_FALSE(frame->CopySelectionToClipboard()) << "the gauge is the job's";
    wxWindow* stop = frame->ProgressBar()->AbortButton();
    EXPECT_TRUE(stop->IsShown());
    EXPECT_TRUE(frame->ProgressBar()->Gauge()->IsShown());
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "the job writes into a file of its own";
    SettleWindows();
    Shot("job-gauge");
    wxCommandEvent press(wxEVT_BUTTON, stop->GetId());
    press.SetEventObject(stop);
    stop->GetEventHandler()->ProcessEvent(press);
    ProcessEvents(); // the bar queues its stop command to the frame
    EXPECT_EQ(frame->Job(), nullptr);
    EXPECT_FALSE(frame->ProgressBar()->Gauge()->IsShown());
    EXPECT_TRUE(MenuEnabled(frame, dv::kSaveSelection)) << "the commands come back at once";
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/big.bin"));
    EXPECT_EQ(FilesIn(folder.Path()), 0u) << "no partial file";
    held.Release();
    // A job stopped while its last messages wait in the queue, and the next
    // save at once: those messages are stale and do not touch the new job.
    CommandNow(frame, dv::kSaveSelection);
    ASSERT_NE(frame->Job(), nullptr);
    CommandNow(frame, dv::kStatusBar);
    ASSERT_EQ(frame->Job(), nullptr);
    CommandNow(frame, dv::kSaveSelection);
    ASSERT_TRUE(WaitForJobEnd(frame));
    EXPECT_EQ(std::filesystem::file_size(folder.Path() + "/big.bin"), 2000000u);
    std::filesystem::remove(folder.Path() + "/big.bin");

    // A job that fails is told with its file: the record was reset under
    // the selection before the frame saw it.
    server.ResetRecord();
    server.AppendData(0, 'x', 10);
    ModalDialogAnswerer answers;
    answers.Answer(wxID_OK);
    Menu(frame, dv::kSaveSelection);
    ASSERT_TRUE(WaitForJobEnd(frame));
    ProcessEvents();
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_NE(answers.Seen()[0].message.find("big.bin"), wxString::npos) << answers.Seen()[0].message;
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/big.bin")) << "no truncated file";
}

TEST(DataJobs, AFrameClosedDuringASaveJoinsItsJob)
{
    TestServerOptions options;
    options.capacity = 1100000;
    TestServer server(options);
    for (std::uint32_t i = 0; i < 1000000; ++i)
        server.AppendData(0, 'a', 1000u + 1000u * i);
    qvx::testsupport::TempFolder folder;
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, dv::kSelectAll);
    Picker picker;
    picker.path = folder.Path() + "/closing.bin";
    Menu(frame, dv::kSaveSelection);
    ASSERT_NE(frame->Job(), nullptr);
    frame->Close(true);
    EXPECT_TRUE(WaitUntil([&] { return wxTopLevelWindows.Find(frame.frame) == nullptr; }));
    EXPECT_EQ(FilesIn(folder.Path()), 0u) << "no partial file";
}

TEST(DataJobs, ExportAsksOnceForTheForcedNameWritesTheChosenColumnsAndRemembersThem)
{
    TestServer server;
    qvx::testsupport::TempFolder folder;
    server.SetSignalName(0, "Data");
    server.SetSignalName(1, "RTS,\"1\"");
    server.PublishSettings();
    for (int i = 0; i < 300; ++i)
        server.AppendData(i % 3 == 2 ? 1 : 0, static_cast<std::uint16_t>(i % 3 == 1 ? ',' : 'a' + i % 26),
                          1000u + 1000u * static_cast<std::uint64_t>(i), 0x03, 0x01);
    DataFrame frame(server, {"-s", "0", "-m", "0", "-d", "2"});
    Menu(frame, dv::kSelectAll);
    ASSERT_TRUE(MenuEnabled(frame, dv::kExportCsv));
    const std::string target = folder.Path() + "/x.csv";
    std::ofstream(target) << "old";
    ModalDialogAnswerer answers;
    wxString proposed;
    answers.Answer([&](wxDialog* d) {
        auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
        proposed = dialog->GetFileName();
        dialog->SetFileName(wxString::FromUTF8(folder.Path() + "/x.txt"));
        dialog->SetExportItems({"Data", "Input", "RTS,\"1\"", "data"});
        return wxID_OK;
    });
    answers.Answer(wxID_YES); // replace x.csv?
    Menu(frame, dv::kExportCsv);
    ASSERT_TRUE(WaitForJobEnd(frame));
    EXPECT_TRUE(proposed.EndsWith("data.csv")) << proposed;
    ASSERT_EQ(answers.Seen().size(), 2u);
    EXPECT_NE(answers.Seen()[1].message.find("x.csv"), wxString::npos) << answers.Seen()[1].message;
    std::string error;
    const auto rows = qvx::testsupport::ReadCsvWithPython(target, &error);
    ASSERT_TRUE(rows) << error;
    ASSERT_EQ(rows->size(), 1u + 200u) << "the header and view A's bytes";
    EXPECT_EQ((*rows)[0], (std::vector<std::string>{"Data", "Input", "RTS,\"1\"", "data"}));
    EXPECT_EQ((*rows)[1], (std::vector<std::string>{"'a'", "A", "+1", "-1"}));
    EXPECT_EQ((*rows)[2], (std::vector<std::string>{"','", "A", "+1", "-1"}));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() + "/x.txt"));

    // The next export proposes the file as typed and the columns chosen.
    std::vector<wxString> columns;
    answers.Answer([&](wxDialog* d) {
        auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
        proposed = dialog->GetFileName();
        columns = dialog->GetExportItems();
        return wxID_CANCEL;
    });
    Menu(frame, dv::kExportCsv);
    EXPECT_EQ(proposed, wxString::FromUTF8(folder.Path() + "/x.txt"));
    EXPECT_EQ(columns.size(), 4u);
    EXPECT_EQ(frame->Job(), nullptr);
}

TEST(DataJobs, AStopDuringAnExportKeepsNoFile)
{
    TestServerOptions options;
    options.capacity = 1100000;
    TestServer server(options);
    for (std::uint32_t i = 0; i < 1000000; ++i)
        server.AppendData(0, 'a', 1000u + 1000u * i);
    qvx::testsupport::TempFolder folder;
    DataFrame frame(server, {"-s", "0", "-m", "0"});
    Menu(frame, dv::kSelectAll);
    ModalDialogAnswerer answers;
    answers.Answer([&](wxDialog* d) {
        auto* dialog = wxStaticCast(d, qvx::app::wxCSVDialog);
        dialog->SetFileName(wxString::FromUTF8(folder.Path() + "/stop.csv"));
        dialog->SetExportItems({"Timestamp(us)", "Date Time(s)", "Data"});
        return wxID_OK;
    });
    Menu(frame, dv::kExportCsv);
    ASSERT_NE(frame->Job(), nullptr);
    EXPECT_FALSE(MenuEnabled(frame, dv::kExportCsv));
    EXPECT_FALSE(MenuEnabled(frame, dv::kSaveSelection)) << "one job at a time";
    wxWindow* stop = frame->ProgressBar()->AbortButton();
    wxCommandEvent press(wxEVT_BUTTON, stop->GetId());
    press.SetEventObject(stop);
    stop->GetEventHandler()->ProcessEvent(press);
    ProcessEvents();
    EXPECT_EQ(frame->Job(), nullptr);
    EXPECT_TRUE(MenuEnabled(frame, dv::kExportCsv));
    EXPECT_EQ(FilesIn(folder.Path()), 0u) << "no partial file";
}

/*
 * Turns record commands into analyzer commands, and the states the analyzer reports into changes
 * of the shared record, the header and the window. OnRecordControl only sends; recordState_ moves
 * later, when SetRecordState or SetRecordStateForSave reaches one of the Enter methods. The
 * exception is StopForFullRecord, which sets the state itself. The Enter methods rely on
 * recordState_ still holding the previous state, as that tells a resumed record from a new one.
 * The command log is flushed only after a command was really sent.
 */
#include "server/core/RecordControl.h"

#include "device/Analyzer.h"
#include "device/BugTrace.h"
#include "libqvxcommon/core/AppConstants.h"
#include "libqvxcommon/core/LogInfo.h"
#include "libqvxcommon/core/Version.h"
#include "libqvxcommon/ipc/SharedArray.h"
#include "server/core/AnalyzerSetup.h"
#include "server/core/RecordStore.h"
#include "server/settings/AnalyzerSettings.h"

#include <ctime>

namespace qvx::server {

namespace {

// The command word that makes every view close (a tape-loop record is not
// filled while it runs).
constexpr std::int32_t kCloseViewsForTapeLoop = 5;

std::uint32_t NowSeconds()
{
    return static_cast<std::uint32_t>(std::time(nullptr));
}

void Trace(const std::string& line)
{
    device::BugTrace& trace = device::BugTrace::Global();
    if (trace.Enabled())
        trace.Write(line);
}

} // namespace

// The stamp is the start in local time with second resolution: in a UTC zone, `startSeconds` 0
// gives "19700101000000", so the name ends in "-19700101000000." plus the record extension.
std::string MakeAutosaveFileName(const std::string& folder, const std::string& prefix, const std::string& serial,
                                 std::uint32_t startSeconds)
{
    const std::time_t start = static_cast<std::time_t>(startSeconds);
    std::tm local{};
    localtime_r(&start, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d%H%M%S", &local);
    return folder + "/" + prefix + serial + "-" + stamp + "." +
        common::AppConstants::Instance().RecordExtension().utf8_string();
}

RecordControl::RecordControl(device::Analyzer& analyzer, const app::AnalyzerSettings& settings, RecordStore& store,
                             RecordUi& ui)
    : analyzer_(analyzer), settings_(settings), store_(store), ui_(ui)
{
}

void RecordControl::OnRecordControl(int command)
{
    switch (command) {
        case kCommandStop:
            if (analyzer_.SendStop())
                FlushCommandLog();
            return;
        case kCommandPause: {
            // Pause works as a toggle: in any state but recording it sends a start, which resumes
            // a paused record. recordState_ stays as it is until the analyzer reports the change.
            const bool sent = recordState_ == kRecording ? analyzer_.SendPause() : analyzer_.SendStart();
            if (sent)
                FlushCommandLog();
            return;
        }
        case kCommandStart: break;
        default: return;
    }

    // Each only when the analyzer has a port to set.
    analyzer_.SetUsbTransferSize(settings_.FtdiTransferBufferSize() * 1024);
    analyzer_.SetLatencyTimer(settings_.FtdiLatencyTimer());
    // Resuming goes on with the same record, so there is no unsaved-data question and no new start
    // time.
    if (recordState_ == kPaused) {
        if (analyzer_.SendStart())
            FlushCommandLog();
        return;
    }
    if (store_.HasUnsavedEvents() && settings_.UnsavedDataWarning() && !ignoreUnsavedData_) {
        switch (ui_.AskSaveUnsavedData()) {
            case kAnswerYes: {
                const std::string path = ui_.AskRecordSavePath("Save the recorded data as");
                if (!path.empty())
                    ui_.SaveRecord(path, kFollowUpStartRecord); // the new record starts when the save has ended
                // Returns in both cases: either the save brings the start as its follow-up, or the
                // cancelled path gives up the start.
                return;
            }
            case kAnswerNo: break;
            default: ui_.ResetRecordButtons(); return;
        }
    }
    StartNewRecord();
}

void RecordControl::StartNewRecord()
{
    const bool timeSent = analyzer_.SendStartTime(NowSeconds());
    // Each result has its own variable so that every command is tried; joined in one ||
    // expression, a successful first send would skip the others.
    const bool startSent = analyzer_.SendStart();
    // The panel's meter forgets its value at a new record; a meter that is on
    // measures the line of this one.
    const int meter = settings_.MeterSource() & 3;
    // The two low bits select the meter's two flags: 1 sends (true, false), 2 sends (false, true),
    // 3 sends both true. With 0 no meter command goes out.
    const bool meterSent = meter != 0 && analyzer_.SendMeterStart((meter & 1) != 0, (meter & 2) != 0);
    if (timeSent || startSent || meterSent)
        FlushCommandLog();
}

// The autosave decision has to come last: a tape loop's events reach the shared record only during
// the stop steps, and before that it would judge a record without them.
void RecordControl::SetRecordState(int state)
{
    SetRecordStateForSave(state);
    if (state == kStopped)
        AutosaveDecision();
}

// The window is shown the new state before recordState_ changes. A state outside the three known
// ones is displayed but runs no steps and leaves recordState_ alone.
void RecordControl::SetRecordStateForSave(int state)
{
    ui_.ShowRecordState(state, linkState_);
    switch (state) {
        case kRecording: EnterRecording(); break;
        case kPaused: EnterPaused(); break;
        case kStopped: EnterStopped(); break;
        default: break;
    }
}

void RecordControl::SetLinkState(int link)
{
    // Keeps the two low bits, so a marker value of 5 is taken as 1, kLinkMaster.
    linkState_ = link & 3;
    ui_.ShowLinkState(recordState_, linkState_);
}

bool RecordControl::StopForFullRecord()
{
    // Set before sending and kept even if the send fails. The stop steps are not run here;
    // EnterStopped does not look at the previous state, so a later stop marker still runs them in
    // full.
    recordState_ = kStopped;
    const bool sent = analyzer_.SendStop();
    if (sent)
        FlushCommandLog();
    return sent;
}

void RecordControl::EnterRecording()
{
    // Must be tested before recordState_ is overwritten: only a paused record continues, with its
    // events, regions, start time and header kept.
    if (recordState_ == kPaused) {
        recordState_ = kRecording;
        return;
    }
    // A new record, also when a recording reports its start once more.
    common::LogInfo& info = store_.Info();
    // The line state at this moment becomes the new record's initial one, and the same copy goes
    // into the header below, so the two agree.
    const common::LineState line = info.CurrentLineState();
    info.SetInitialLineState(line.valid, line.logic);
    store_.ClearRegions();
    store_.ClearRecord();
    if (settings_.LoopMode()) {
        store_.TapeLoop().SetActive(true);
        ui_.EnableViewLaunch(false);
        info.SetCommand(kCloseViewsForTapeLoop);
    }
    // Comes before SettingsHeader, which builds the header from this record information; the other
    // way round the header would be made from the previous start time.
    info.SetRecordStartTime(NowSeconds());
    header_ = SettingsHeader();
    header_.SetLls(line.logic);
    header_.SetVls(line.valid);
    recordState_ = kRecording;
}

common::RecordHeader RecordControl::SettingsHeader() const
{
    common::RecordHeader header(common::GetVersionText(true), store_.Info());
    // The number passed must match the type of the parameter record beside it: 0 UART, 1 SSI, 2
    // Manchester. Another transmission leaves the header's protocol parameters unset here.
    switch (settings_.Transmission()) {
        case app::AnalyzerSettings::TransmissionUart: header.SetProtocolParams(0, &settings_.GetUart()); break;
        case app::AnalyzerSettings::TransmissionSsi: header.SetProtocolParams(1, &settings_.GetSsi()); break;
        case app::AnalyzerSettings::TransmissionManchester:
            header.SetProtocolParams(2, &settings_.GetManchester());
            break;
        default: break;
    }
    return header;
}

void RecordControl::RefreshHeader()
{
    // Once the record holds events, its header stays as it was, whatever the settings become.
    if (recordState_ == kStopped && store_.Array().Count() == 0)
        header_ = SettingsHeader();
}

void RecordControl::EnterPaused()
{
    recordState_ = kPaused;
}

void RecordControl::EnterStopped()
{
    recordState_ = kStopped;
    // Before the views reopen, so that they find the loop's events in the shared record.
    FinishTapeLoop();
    if (settings_.LoopMode()) {
        ui_.EnableViewLaunch(true);
        ui_.ReopenViews();
    }
}

void RecordControl::FinishTapeLoop()
{
    TapeLoopStore& loop = store_.TapeLoop();
    // Makes a repeated stop harmless: the loop is inactive by then, and the record just filled is
    // not cleared again.
    if (!loop.IsActive())
        return;
    loop.SetActive(false);
    // Emptied first, as the loop's events are then copied in; an empty loop leaves an empty
    // record.
    store_.ClearRecord();
    if (!loop.IsEmpty()) {
        Trace("Normalize record loop");
        store_.Normalize([this](int percent) { return ui_.NormalizeProgress(percent); });
        ui_.EndNormalizeProgress();
        // Only after the copy, which takes its events from the loop.
        loop.Clear();
    }
}

void RecordControl::AutosaveDecision()
{
    if (!store_.HasUnsavedEvents())
        return;
    const int mode = settings_.AutosaveMode();
    const bool linked = linkState_ == kLinkMaster || linkState_ == kLinkSlave;
    // Mode 1 saves after every stop with unsaved events, mode 0 only when linked as master or
    // slave, and other modes not at all. With mode 0 and an autonomous link nothing is saved.
    if (mode == 1 || (mode == 0 && linked))
        ui_.SaveRecord(AutosaveFileName(), kFollowUpNone);
}

void RecordControl::SetupTapeLoop()
{
    // Seconds become nanoseconds in 64 bits: 5 s is already 5,000,000,000, more than 32 bits hold.
    store_.TapeLoop().Setup(static_cast<std::uint64_t>(settings_.LoopMaxSeconds()) * 1000000000ull,
                            settings_.LoopMaxEvents(), settings_.LoopTimeOrEvents() != 0);
    Trace("Time " + std::to_string(settings_.LoopMaxSeconds()) + ", Size: " +
          std::to_string(settings_.LoopMaxEvents()) + ", Mode: " + std::to_string(settings_.LoopTimeOrEvents()));
}

std::string RecordControl::AutosaveFileName() const
{
    // Built from the record's start, not the time of saving, so with unchanged settings the same
    // record gets the same name each time.
    return MakeAutosaveFileName(settings_.AutosaveDirectory(), settings_.AutosaveFilePrefix(), settings_.SerialNumber(),
                                store_.Info().GetRecordStartTime());
}

} // namespace qvx::server

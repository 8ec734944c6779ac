/*
 * Works out from the record state, the link state and the offline flag what the main window's menu
 * and record buttons allow. The functions keep no state and touch no window; the caller applies
 * the rule it gets.
 */
#include "server/core/MenuRules.h"

#include "server/core/RecordControl.h"

namespace qvx::server {

std::optional<RecordMenuRule> RecordMenuFor(int recordState, int linkState, bool offline)
{
    RecordMenuRule rule;
    // Tested before the record state, so a slave gets a rule even for a state outside 1..3.
    if (linkState == kLinkSlave) {
        rule.fileItems = !offline;
        return rule;
    }
    switch (recordState) {
        case kStopped: rule = {false, false, true, true, true, true}; break;
        case kPaused: rule = {true, false, true, false, false, false}; break;
        case kRecording: rule = {true, true, false, false, false, false}; break;
        default: return std::nullopt;
    }
    if (offline)
        rule.stop = rule.pause = rule.start = rule.scan = false;
    return rule;
}

RecordButtonRule RecordButtonsFor(int recordState, int linkState, bool offline)
{
    RecordButtonRule rule;
    // State 1 gives 6003 (kCmdStop) and state 3 gives 6005 (kCmdStart), for a slave and offline
    // too.
    rule.pressed = kCmdRecordGroup + recordState;
    if (linkState == kLinkSlave || offline) {
        rule.start = rule.pause = rule.stop = false;
        return rule;
    }
    switch (recordState) {
        case kStopped:
            rule.start = true;
            rule.pause = false;
            break;
        case kPaused:
            // pause stays empty here, as start does while recording: the button of the current
            // state keeps its activation.
            rule.start = true;
            rule.stop = true;
            break;
        case kRecording:
            rule.pause = true;
            rule.stop = true;
            break;
        default: break;
    }
    return rule;
}

int StartLinkState(bool statusAnswered, int answeredLink)
{
    return statusAnswered ? answeredLink : kLinkAutonomous;
}

} // namespace qvx::server

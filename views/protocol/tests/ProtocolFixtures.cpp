/*
 * Builds small records in memory and runs templates over them without a window, so that a test can
 * compare the results as plain values. Byte descriptions become log events, an event source over
 * them is split into a sequence list, and one entry of that list is rendered into boxes. Splitter
 * and renderer are made anew inside each call, so no template state passes from one step to the
 * next. A template that does not load ends the step early, with the reason in the outcome.
 */
#include "views/protocol/tests/ProtocolFixtures.h"

#include "libqvxcommon/files/ReadWholeFile.h"
#include "libqvxcommon/testing/TreeFolders.h"
#include "views/protocol/core/Telegram.h"
#include "views/protocol/core/TelegramSplitter.h"
#include "views/protocol/core/TemplateRenderer.h"

namespace qvx::protocol::testing {

std::vector<LogEvent> MakeEvents(const std::vector<Byte>& bytes)
{
    std::vector<LogEvent> events;
    // Every event carries the line levels of the last line-state event, as in a record.
    std::uint8_t valid = 0;
    std::uint8_t logic = 0;
    for (const Byte& b : bytes) {
        LogEvent e;
        e.SetTimestamp(b.ns);
        e.SetNumber(static_cast<std::uint32_t>(events.size()));
        if (b.input == 'L') {
            e.SetType(qvx::common::EventLineState);
            // The high byte tells the valid lines, the low byte their levels: 0x0301 gives valid
            // 0x03 and logic 0x01, which the data events after it carry until the next 'L'.
            valid = static_cast<std::uint8_t>(b.value >> 8);
            logic = static_cast<std::uint8_t>(b.value & 0xFF);
        } else {
            e.SetType(b.input == 'B' ? qvx::common::EventDataB : qvx::common::EventDataA);
            e.SetData(b.value);
            e.SetError(b.error);
        }
        e.SetValidState(valid);
        e.SetLogicState(logic);
        events.push_back(e);
    }
    return events;
}

std::vector<Byte> TextBytes(char input, const std::string& text, std::uint64_t start, std::uint64_t step)
{
    std::vector<Byte> out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The cast through uint8_t keeps a character above 0x7F from being sign-extended: '\xe4'
        // becomes 0x00E4, not 0xFFE4.
        out.push_back({input, start + i * step, static_cast<std::uint8_t>(text[i])});
    }
    return out;
}

SplitOutcome SplitAll(EventSource& events, const std::string& templateText, int viewMask)
{
    SplitOutcome outcome;
    TelegramSplitter splitter(events);
    splitter.OnScriptError([&](const std::string& text) { outcome.errors.push_back(text); });
    outcome.loaded = splitter.Load(templateText);
    outcome.loadError = splitter.EngineError();
    if (!outcome.loaded) {
        return outcome;
    }
    splitter.SetViewMask(viewMask);
    splitter.ResetSplitting();
    while (true) {
        const auto r = splitter.Feed(1000);
        if (r.failed || !r.more)
            break;
    }
    // A feed that failed ends the loop too, so the list may hold just the telegrams split before
    // the failure.
    outcome.list = splitter.Sequences();
    return outcome;
}

RenderOutcome RenderTelegram(EventSource& events, const SequenceList& list, std::size_t number,
                             const std::string& templateText, double characterTime)
{
    RenderOutcome outcome;
    TemplateRenderer renderer;
    if (renderer.Load(templateText) != TemplateRenderer::kLoaded) {
        outcome.error = renderer.GetError();
        return outcome;
    }
    // Telegram 3 is entry 2 and its predecessor entry 1. A number of 0 wraps around and at()
    // throws, as it does past the end.
    const Sequence& e = list.entries.at(number - 1);
    const Telegram t(events, e.first, e.last, static_cast<std::int32_t>(number), characterTime);
    // The first telegram has no predecessor; the template gets a default-made one.
    Telegram previous;
    if (number > 1) {
        const Sequence& p = list.entries.at(number - 2);
        previous = Telegram(events, p.first, p.last, static_cast<std::int32_t>(number - 1), characterTime);
    }
    outcome.ok = renderer.CallOut(t, previous, list, events, false, "");
    outcome.error = renderer.GetError();
    outcome.boxes = renderer.GetBoxes();
    return outcome;
}

std::string BoxTexts(const BoxList& boxes)
{
    std::string out;
    for (const TemplateBox& b : boxes) {
        if (!out.empty())
            out += "|";
        out += b.text;
    }
    return out;
}

std::string ShippedTemplate(const std::string& name)
{
    const auto file = qvx::common::ReadWholeFile(
        qvx::testsupport::SourceDataFolder() + "/Templates/ProtocolView/" + name + ".qvxtml", 1 << 20);
    return file.bytes;
}

} // namespace qvx::protocol::testing

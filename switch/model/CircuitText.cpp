// The circuit text: the writer, the reader and the wiring by names.
#include "switch/model/Circuit.h"

#include "switch/model/Translate.h"

#include "libqvxcommon/core/NumberText.h"
#include "libqvxcommon/core/TextEncoding.h"

namespace qvx::app::sw {

// Part records come before the connections because LoadRecordLine can only resolve a LINE record
// whose parts are already loaded. Connections are asked for on the output side only, so an
// output-to-input link is written from one end.
std::string Circuit::GetCircuitText() const
{
    std::string text;
    for (const auto& part : parts_) {
        const std::string record = part->SaveRecord();
        if (!record.empty())
            text += record + "\n";
    }
    for (const auto& part : parts_)
        text += part->SaveConnections(ConnectorDirection::Output);
    return text;
}

// Raises max to the number after the first 'P' of the name: with max 7, "P12" gives 12 and "P5"
// leaves 7. A name without 'P' counts as 0. A number above the limit returns false and leaves max
// alone.
bool Circuit::UpdateNameCounter(std::uint32_t& max, std::string_view name)
{
    const std::size_t p = name.find('P');
    const std::int64_t number = p == std::string_view::npos ? 0 : qvx::common::ParseLeadingInt64(name.substr(p + 1));
    if (number > kNameNumberLimit)
        return false;
    // Comparing in 64 bits keeps a negative number from turning into a huge unsigned one.
    if (number > static_cast<std::int64_t>(max))
        max = static_cast<std::uint32_t>(number);
    return true;
}

// A given index replaces the circuit's own search, so it must hold every part that a record may
// name.
wxPartDecal* Circuit::FindByName(std::string_view name, const NameIndex* names) const
{
    if (!names)
        return FindDecalByName(name);
    const auto it = names->find(name);
    return it == names->end() ? nullptr : it->second;
}

// Each end reads "name:connector", so "P3:1" is connector 1 of part P3. Both ends are resolved
// before linking, so a bad second end leaves no half-made connection. An empty result means the
// link was made.
std::string Circuit::ConnectNamed(std::string_view a, std::string_view b, const NameIndex* names)
{
    DecalConnector* ends[2] = {nullptr, nullptr};
    const std::string_view texts[2] = {a, b};
    for (int i = 0; i < 2; ++i) {
        const std::size_t colon = texts[i].find(':');
        const std::string_view name = texts[i].substr(0, colon);
        const std::string_view number =
            colon == std::string_view::npos ? std::string_view() : texts[i].substr(colon + 1);
        wxPartDecal* part = FindByName(name, names);
        if (!part)
            return Tr("no part named") + " \"" + std::string(name) + "\"";
        const auto connector = ReadBoundedNumber(number, 0, part->GetConnectorCount() - 1);
        if (!connector)
            return Tr("no such connector on part") + " \"" + std::string(name) + "\"";
        ends[i] = part->GetConnector(*connector);
    }
    std::string refusal = ConnectionRefusal(*ends[0], *ends[1]);
    if (refusal.empty())
        DecalConnector::Link(*ends[0], *ends[1]);
    return refusal;
}

// Returns an empty text when the line was taken, otherwise the reason for refusal. The counter and
// the index change only after a part has joined the circuit, so a refused record leaves both as
// they were.
std::string Circuit::LoadRecordLine(std::string_view line, std::uint32_t& maxNumber, NameIndex& names)
{
    const RecordLine record(line);
    const std::string_view keyword = record.Field(0);
    if (keyword == "LINE") {
        // The keyword counts as a field: LINE and its two ends make three.
        if (record.Count() != 3)
            return Tr("wrong number of fields") + " (" + std::to_string(record.Count()) + ")";
        return ConnectNamed(record.Field(1), record.Field(2), &names);
    }
    const wxPartDecalHandler* handler = FindHandler(keyword);
    if (!handler)
        return Tr("unknown part type") + " \"" + std::string(keyword) + "\"";
    // The name is checked before the part exists: a refused line part must not touch
    // the use flag that another part of its line holds.
    const std::string_view name = record.Field(1);
    if (names.count(name))
        return Tr("duplicate part name") + " \"" + std::string(name) + "\"";
    // Works on a copy, since LoadRecord below can still refuse the part.
    std::uint32_t max = maxNumber;
    if (!UpdateNameCounter(max, name))
        return Tr("the number of the part name is too large");
    std::unique_ptr<wxPartDecal> part = handler->CreateDecal();
    std::string problem;
    if (!part->LoadRecord(record, problem))
        return problem;
    wxPartDecal& added = AddDecal(std::move(part));
    names.emplace(added.GetName(), &added);
    maxNumber = max;
    return {};
}

// Adds to the parts already present and goes on after a refused record. The status message names
// the first problem and, if there were more, the total number of refusals; the result is true only
// when nothing was refused.
bool Circuit::LoadFromText(std::string_view text)
{
    const std::string utf8 = qvx::common::ToUtf8Text(text);
    // Loaded into a circuit that has parts, new names still continue after all of them.
    std::uint32_t maxNumber = parts_.empty() ? 0 : nameCounter_;
    std::size_t refused = 0;
    std::string firstProblem;
    // Seeded with the existing parts, so that their names count as duplicates and LINE records can
    // refer to them.
    NameIndex names;
    for (const auto& part : parts_)
        names.emplace(part->GetName(), part.get());
    std::size_t lineNumber = 0;
    for (std::string_view line : SplitFields(utf8, '\n')) {
        // Empty lines are counted as well, so the reported number matches the line in the text.
        ++lineNumber;
        if (line.empty())
            continue;
        const std::string problem = LoadRecordLine(line, maxNumber, names);
        if (!problem.empty() && refused++ == 0)
            firstProblem = Tr("Line") + " " + std::to_string(lineNumber) + ": " + problem;
    }
    // Stored even after refusals, because the accepted parts stay and new names must continue
    // after theirs.
    nameCounter_ = maxNumber;
    if (refused > 0) {
        std::string message = firstProblem;
        if (refused > 1) {
            // Appended piece by piece: "text" + std::string trips a false -Wrestrict in g++ 12.
            message += " (";
            message += std::to_string(refused);
            message += ' ';
            message += Tr("records refused");
            message += ')';
        }
        SetStatusMessage(message);
    }
    return refused == 0;
}

bool Circuit::LoadCircuitText(std::string_view text)
{
    const bool complete = LoadFromText(text);
    if (complete)
        SetStatusMessage({}); // what an earlier text refused is no news about this one
    // Needed after an incomplete load too, since accepted records have already changed the
    // circuit.
    RequestRedraw();
    NotifyUndoState();
    return complete;
}

} // namespace qvx::app::sw

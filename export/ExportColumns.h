#pragma once

#include "export/ExportFormat.h"

#include <cstdint>

namespace qvx::app {

// The columns shared by the event view's CSV export and the stream formatter.
// `flags` picks the text or binary ("raw") form; each class tests it as its
// own rule says (some test bits, some compare with 1 or 2). Raw values are
// written little-endian, as they lie in memory.

class ExportObjectWithFlags : public ExportObject {
public:
    explicit ExportObjectWithFlags(int32_t flags) : flags_(flags) {}
    int32_t Flags() const { return flags_; }

protected:
    bool Bit(int32_t mask) const { return (flags_ & mask) != 0; }
    int32_t flags_;
};

// The change text: changed lines of a line-state event, or the value forms of a character.
class ExportObjectAlteration : public ExportObject {
public:
    ExportWriter& Write(ExportWriter& out) override;
    RowForm Form() const override { return RowForm::Alteration; }
};

// The level symbols of all eight lines, before and now.
class ExportObjectSignalAlteration : public ExportObject {
public:
    ExportWriter& Write(ExportWriter& out) override;
};

// The 9-bit data value. Bit 0 text (bit 3 hex, bit 5 three digits); else bit 4 one byte, or two.
class ExportObjectData : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// flags 1: data value or line bytes as four hex digits; else the line bytes, two bytes.
class ExportObjectDataState : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Bit 1 clear: date, time and nanoseconds text; set: microseconds since the start, 4 bytes.
class ExportObjectDateTimeUsec : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Bit 1 clear: "", "F", "P", "B"; set: the error code as one digit.
class ExportObjectError : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// flags 1: the line end. The writer's owner decides when to flush.
class ExportObjectLinefeed : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
    bool IsLiteral(std::string& bytes) const override;
};

// Bit 1 clear: the event number in decimal; set: 4 bytes.
class ExportObjectPosition : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
    RowForm Form() const override { return Bit(2) ? RowForm::Own : RowForm::NumberText; }
};

// flags 2: 8-byte double of seconds; else seconds with nine decimals.
class ExportObjectTimestamp : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;

private:
    // The whole seconds and "." change once a second; most rows repeat them.
    uint64_t seconds_ = ~uint64_t{0};
    int length_ = 0;
    char text_[24] = {};
};

// Time since the previous event of any type. Bit 1: 8-byte double of seconds.
class ExportObjectTimeToLastEvent : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Time since the previous event of the same type. Bit 1: 8-byte double of seconds.
class ExportObjectTimeToSameLastEvent : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// flags 2: the type byte; else "A", "B", "L" or "?".
class ExportObjectType : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
    RowForm Form() const override { return flags_ == 2 ? RowForm::Own : RowForm::TypeText; }
};

// Level of one line 1..8. Bit 1 clear: "-1", "0", "1"; set: one signed byte.
class ExportObjectSignalState : public ExportObjectWithFlags {
public:
    ExportObjectSignalState(int32_t line, int32_t flags) : ExportObjectWithFlags(flags), line_(line) {}
    int32_t Line() const { return line_; }
    ExportWriter& Write(ExportWriter& out) override;

private:
    int32_t line_;
};

} // namespace qvx::app

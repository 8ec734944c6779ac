#pragma once

#include "export/ExportColumns.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qvx::app {

// The columns only the stream formatter has. sec = whole seconds of the event
// time, abs = record start time + sec; day counts are whole UTC days, the date
// texts are local time.

// One literal byte.
class ExportObjectCharacter : public ExportObject {
public:
    explicit ExportObjectCharacter(char c) : c_(c) {}
    char Character() const { return c_; }
    ExportWriter& Write(ExportWriter& out) override;
    bool IsLiteral(std::string& bytes) const override
    {
        bytes.assign(1, c_);
        return true;
    }

private:
    char c_;
};

// Local "YYYY-MM-DD HH:MM:SS" of abs; binary (bit 1): sec, 4 bytes.
class ExportObjectDateTime : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;

private:
    // The text changes once a second; most rows repeat it.
    uint64_t cachedSeconds_ = ~uint64_t{0};
    std::string cachedText_;
};

// Milliseconds of the UTC day; binary (bit 1): 4 bytes.
class ExportObjectDayMilliSeconds : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Spreadsheet day number; binary (bit 1): 4 bytes.
class ExportObjectExcelDays : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// abs in local time through a strftime-style format; the same text in both modes.
class ExportObjectFormatedDate : public ExportObject {
public:
    explicit ExportObjectFormatedDate(std::string format) : format_(std::move(format)) {}
    const std::string& Format() const { return format_; }
    ExportWriter& Write(ExportWriter& out) override;

private:
    std::string format_;
    uint64_t cachedSeconds_ = ~uint64_t{0};
    std::string cachedText_;
};

// Logic-state byte: bit 1 one byte, else bit 3 two hex digits, else decimal.
class ExportObjectLogicalLineState : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Valid-state byte, like the logic-state column.
class ExportObjectValidLineState : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// 1 input A, 2 input B, 0 otherwise; binary (bit 1): 1 byte.
class ExportObjectSource : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// Microseconds within the second, six digits; flags 2: 4 bytes.
class ExportObjectUsec : public ExportObjectWithFlags {
public:
    using ExportObjectWithFlags::ExportObjectWithFlags;
    ExportWriter& Write(ExportWriter& out) override;
};

// The local time of abs through a strftime format ("" when it cannot be converted).
std::string FormatLocalTime(uint64_t seconds, const std::string& format);

} // namespace qvx::app

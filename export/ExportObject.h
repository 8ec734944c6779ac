#pragma once

#include "libqvxcommon/stream/ExportWriter.h"

#include <string>

namespace qvx::app {

using qvx::common::ExportWriter;
using qvx::common::StringExportWriter;

class ExportFormat;

// One output column. It writes its part of a row for the current event of the
// format that holds it; it keeps no state between rows.
class ExportObject {
public:
    // The format deletes its items through this base.
    virtual ~ExportObject() = default;
    virtual ExportWriter& Write(ExportWriter& out) = 0;
    // An item that writes the same bytes for every event (a literal character,
    // a line end) says so with them: a row then writes them with its
    // neighbours' literals in one piece.
    virtual bool IsLiteral(std::string& bytes) const
    {
        (void)bytes;
        return false;
    }
    // Columns written for nearly every row name their text form here: the
    // row loop writes those itself, without a call through this class.
    enum class RowForm { Own, NumberText, TypeText, Alteration };
    virtual RowForm Form() const { return RowForm::Own; }

    const ExportFormat& Owner() const { return *owner_; }

private:
    friend class ExportFormat;
    const ExportFormat* owner_ = nullptr;
};

} // namespace qvx::app

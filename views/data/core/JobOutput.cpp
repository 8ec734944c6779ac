/*
 * Carries a job's output from opening to either commit or discard. Open creates the buffered
 * writer on the file's descriptor, Finish flushes it before the commit, and Discard drops both;
 * error_ keeps the text of the last failure.
 */
#include "views/data/core/JobOutput.h"

#include <cstring>

#include <wx/intl.h>
#include <wx/string.h>

namespace qvx::app::dataview {

namespace {

std::string CannotWrite(const std::string& path, const std::string& reason)
{
    return wxString::Format(wxGetTranslation("Cannot write %s: %s"), wxString::FromUTF8(path),
                            wxString::FromUTF8(reason))
        .utf8_string();
}

} // namespace

bool JobOutput::Open()
{
    std::string reason;
    if (!file_.Open(path_, reason)) {
        error_ = CannotWrite(path_, reason);
        return false;
    }
    writer_ = std::make_unique<qvx::common::FdExportWriter>(file_.Fd(), 64 * 1024);
    return true;
}

bool JobOutput::Finish()
{
    if (!writer_)
        return false;
    const bool written = writer_->Flush();
    // Read before the reset below destroys the writer that holds it.
    const int writeError = writer_->Error();
    writer_.reset();
    if (!written) {
        error_ = CannotWrite(path_, std::strerror(writeError));
        file_.Abort();
        return false;
    }
    std::string reason;
    if (!file_.Commit(reason)) {
        error_ = CannotWrite(path_, reason);
        return false;
    }
    return true;
}

void JobOutput::Discard()
{
    if (writer_) {
        // Dropped first, so that bytes still buffered are not left for the writer's destruction to
        // deal with.
        writer_->DropBuffered();
        writer_.reset();
    }
    file_.Abort();
}

} // namespace qvx::app::dataview

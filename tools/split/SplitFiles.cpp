/*
 * Writes events into a series of record files, one open at a time, all through the same
 * RecordWriter. OpenNext finishes the current file, creates the next, writes its header and trims
 * the list of kept files; events then go in until Close. open_ tells whether a file still needs
 * finishing.
 */
#include "tools/split/SplitFiles.h"

#include "libqvxcommon/core/AppConstants.h"
#include "tools/common/StreamStart.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace qvx::app {

namespace {

const char* const kTool = "qvx_split";

std::string RecordExtension()
{
    return "." + qvx::common::AppConstants::Instance().RecordExtension().ToStdString();
}

} // namespace

SplitFiles::SplitFiles(std::string folder, SplitNamer namer, const qvx::common::RecordHeaderBlock& header,
                       uint32_t keepMax, bool verbose)
    : folder_(std::move(folder)), namer_(std::move(namer)), header_(header), keepMax_(keepMax), verbose_(verbose)
{
}

SplitFiles::~SplitFiles()
{
    // Covers callers that leave early; the result is dropped, but Close still prints the message
    // of a failed write.
    if (IsOpen())
        Close();
}

bool SplitFiles::Report(const qvx::common::StreamResult& result)
{
    if (result.IsOk())
        return true;
    ToolMessage(kTool, qvx::common::StreamResultText(result));
    return false;
}

bool SplitFiles::OpenNext(uint64_t seconds, uint64_t skipped)
{
    if (IsOpen() && !Close())
        return false;
    namer_.Skip(skipped);
    const std::string stem = folder_ + namer_.MakeSplitSuffix(seconds);
    // The suffix goes out before the file is created, so the line carries no "(n)" and appears
    // even if creation fails.
    if (namer_.GetMode() == SplitNamer::DateTime) {
        std::printf("%s\n", namer_.LastSuffix().c_str());
        std::fflush(stdout);
    }
    if (!out_.CreateNew(stem, RecordExtension(), qvx::common::NameSuffixStyle::Parenthesis, collisions_)) {
        std::fprintf(stderr, "Error: %s\n", qvx::common::StreamResultText(out_.Result()).c_str());
        return false;
    }
    open_ = true;
    out_.WriteHeader(header_);
    // The writer's path is stored because stem lacks the extension, and RemoveOldFiles must unlink
    // the real name.
    kept_.push_back(out_.Path());
    RemoveOldFiles();
    return true;
}

void SplitFiles::RemoveOldFiles()
{
    while (kept_.size() > keepMax_) {
        // A copy, because pop_front destroys the element before the name is printed.
        const std::string oldest = kept_.front();
        // A file someone else already deleted counts as removed; otherwise it would block the list
        // for good.
        if (::unlink(oldest.c_str()) == 0 || errno == ENOENT) {
            kept_.pop_front();
            if (verbose_) {
                std::printf("Remove file %s OK\n", oldest.c_str());
                std::fflush(stdout);
            }
        } else {
            // Stays first in the list; the next file tries again.
            if (verbose_) {
                std::printf("Remove file %s FAILED!\n", oldest.c_str());
                std::fflush(stdout);
            }
            return;
        }
    }
}

bool SplitFiles::Flush()
{
    // The reader may wait before the first file is opened.
    if (!IsOpen())
        return true;
    out_.Flush();
    // A failed write ends the run: the file is closed, and reported once.
    return !out_.Broken() || Close();
}

bool SplitFiles::Close()
{
    // Cleared before Finish, so a failed file is not closed and reported again by the destructor.
    open_ = false;
    return Report(out_.Finish());
}

} // namespace qvx::app

#include "tools/split/SplitFiles.h"

#include "libqvxcommon/core/AppConstants.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace qvx::app {

namespace {

const char* const kTool = "qvx_split";

std::string RecordExtension()
{
    return qvx::common::AppConstants::Instance().RecordExtension().ToStdString();
}

} // namespace

SplitFiles::SplitFiles(std::string folder, SplitNamer namer, const HeaderBlock& header, uint32_t keepMax, bool verbose)
    : folder_(std::move(folder)), namer_(std::move(namer)), header_(header), keepMax_(keepMax), verbose_(verbose)
{
}

SplitFiles::~SplitFiles()
{
    if (IsOpen())
        Close(false);
}

bool SplitFiles::Open(uint64_t seconds)
{
    std::string stem = folder_ + namer_.MakeSplitSuffix(seconds);
    if (namer_.GetMode() == SplitNamer::DateTime) {
        std::printf("%s\n", namer_.LastSuffix().c_str());
        std::fflush(stdout);
    }
    std::string extension(1, '.');
    extension += RecordExtension();
    std::string name = stem + extension;
    if (::access(name.c_str(), F_OK) != 0)
        collisions_ = 0;
    for (;;) {
        // 64-bit offsets on every platform; the rights follow the umask.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_LARGEFILE, 0666);
        if (fd_ >= 0)
            break;
        if (errno != EEXIST) {
            std::fprintf(stderr, "Error: Cannot open file; %s (%s)\n", name.c_str(), std::strerror(errno));
            return false;
        }
        ++collisions_;
        name = stem + "(" + std::to_string(collisions_) + ")" + extension;
    }
    name_ = name;
    out_ = std::make_unique<FdExportWriter>(fd_);
    out_->PutBytes(header_.data(), header_.size());
    events_ = 0;
    kept_.push_back(name_);
    RemoveOldFiles();
    return true;
}

void SplitFiles::RemoveOldFiles()
{
    while (kept_.size() > keepMax_) {
        const std::string oldest = kept_.front();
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

void SplitFiles::Write(const LogEvent& event)
{
    out_->PutRaw(event);
    ++events_;
}

bool SplitFiles::ReportWriteError()
{
    std::fprintf(stderr, "%s: cannot write %s: %s\n", kTool, name_.c_str(), std::strerror(out_->Error()));
    return false;
}

bool SplitFiles::Flush()
{
    if (!out_)
        return true;
    return out_->Flush() || ReportWriteError();
}

bool SplitFiles::Close(bool dropEmpty)
{
    bool ok = out_->Flush() || ReportWriteError();
    out_.reset();
    if (::close(fd_) != 0 && ok) {
        std::fprintf(stderr, "%s: cannot write %s: %s\n", kTool, name_.c_str(), std::strerror(errno));
        ok = false;
    }
    fd_ = -1;
    if (ok && dropEmpty && events_ == 0) {
        // A slice without events: the file goes and so does its place in the kept list.
        if (::unlink(name_.c_str()) == 0 && !kept_.empty() && kept_.back() == name_)
            kept_.pop_back();
    }
    return ok;
}

} // namespace qvx::app

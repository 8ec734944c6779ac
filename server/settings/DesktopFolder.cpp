/*
 * Looks up the desktop folder through a replaceable source kept behind a mutex; with no source
 * set, the common library answers.
 */
#include "server/settings/DesktopFolder.h"

#include "libqvxcommon/files/FilePaths.h"

#include <mutex>
#include <utility>

namespace qvx::app {

namespace {

std::mutex& SourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

DesktopFolderSource& Source()
{
    static DesktopFolderSource source;
    return source;
}

} // namespace

DesktopFolderSource SetDesktopFolderSource(DesktopFolderSource source)
{
    std::lock_guard lock(SourceMutex());
    return std::exchange(Source(), std::move(source));
}

std::string DesktopFolder()
{
    DesktopFolderSource source;
    {
        // Only the copy is made under the lock, so a source may itself call SetDesktopFolderSource
        // without a deadlock.
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    return source ? source() : std::string(qvx::common::GetDesktopFolder().utf8_str());
}

} // namespace qvx::app

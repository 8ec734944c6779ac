#include "server/settings/DesktopFolder.h"

#include <cstdlib>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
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

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* user = ::getpwuid(::geteuid()); user != nullptr && user->pw_dir != nullptr)
        return user->pw_dir;
    return {};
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
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    return source ? source() : HomeFolder();
}

} // namespace qvx::app

/*
 * Notes the old value of a variable before each change and undoes the changes on destruction.
 */
#include "libqvxcommon/testing/EnvironmentGuard.h"

#include <cstdlib>

namespace qvx::testsupport {

EnvironmentGuard::EnvironmentGuard(const std::string& name, const char* value)
{
    if (value)
        Set(name, value);
    else
        Unset(name);
}

EnvironmentGuard::~EnvironmentGuard()
{
    // Newest first, because a name changed twice has two entries: if X was unset, then set to 1
    // and 2, the undo gives 1, then unset.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->value)
            setenv(it->name.c_str(), it->value->c_str(), 1);
        else
            unsetenv(it->name.c_str());
    }
}

void EnvironmentGuard::Remember(const std::string& name)
{
    // Copied before the change, since setenv may invalidate this pointer; null means unset, which
    // differs from empty.
    const char* old = std::getenv(name.c_str());
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
}

void EnvironmentGuard::Set(const std::string& name, const std::string& value)
{
    Remember(name);
    setenv(name.c_str(), value.c_str(), 1);
}

void EnvironmentGuard::Unset(const std::string& name)
{
    Remember(name);
    unsetenv(name.c_str());
}

} // namespace qvx::testsupport

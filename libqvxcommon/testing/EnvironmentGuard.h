#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvx::testsupport {

// Sets or unsets environment variables of the test process for one scope and
// puts every one back as it was at the end, in reverse order.
//
//   EnvironmentGuard env;
//   env.Set("XDG_CONFIG_HOME", folder.Path());
//   env.Unset("QVX_DEBUG_LEVEL");
class EnvironmentGuard {
public:
    EnvironmentGuard() = default;
    // One variable at once: set to the value, or unset when it is null.
    EnvironmentGuard(const std::string& name, const char* value);
    ~EnvironmentGuard();

    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

    void Set(const std::string& name, const std::string& value);
    void Unset(const std::string& name);

private:
    struct Saved {
        std::string name;
        std::optional<std::string> value;
    };
    void Remember(const std::string& name);

    std::vector<Saved> saved_;
};

} // namespace qvx::testsupport

#pragma once

#include <exception>
#include <string>
#include <utility>

namespace qvx::ipc {

// The one exception of the shared-memory layer; callers show its text to the user.
class SharedException : public std::exception {
public:
    explicit SharedException(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace qvx::ipc

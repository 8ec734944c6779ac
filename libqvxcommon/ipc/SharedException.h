#pragma once

#include <exception>
#include <string>

namespace qvx::ipc {

// The one exception of the shared-memory layer; callers show its text to the user.
class SharedException : public std::exception {
public:
    explicit SharedException(std::string message) : message(std::move(message)) {}
    const char* what() const noexcept override { return message.c_str(); }

private:
    std::string message;
};

} // namespace qvx::ipc

/*
 * Creates the random token, wraps it in a hello message and recognises that hello again. Writing
 * and checking share one hexadecimal form, so the two sides agree on the spelling.
 */
#include "libqvxcommon/core/ControlToken.h"

#include "libqvxcommon/core/ControlMessage.h"

#include <cstdio>
#include <random>
#include <sys/random.h>

namespace qvx::common {

namespace {

constexpr const char* kHelloName = "token";

std::string TokenHex(std::uint64_t token)
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llX", static_cast<unsigned long long>(token));
    return text;
}

} // namespace

std::uint64_t MakeControlToken()
{
    std::uint64_t token = 0;
    // Draws again in the rare case of 0, which is reserved.
    while (token == 0) {
        if (::getrandom(&token, sizeof token, 0) != static_cast<ssize_t>(sizeof token)) {
            // No getrandom (an old kernel): the kernel's random device, as good.
            std::random_device device;
            // Two 32-bit draws fill the upper and the lower half.
            token = (static_cast<std::uint64_t>(device()) << 32) ^ device();
        }
    }
    return token;
}

std::string ControlHelloText(std::uint64_t token, std::int32_t pid)
{
    return ControlMessage(kControlHelloCode, pid, kHelloName, TokenHex(token)).ToText();
}

bool IsControlHello(std::string_view text, std::uint64_t token)
{
    // Without this, sixteen zeros would match an unpublished token.
    if (token == 0)
        return false;
    const ControlMessage message(text);
    if (!message.IsValid() || message.GetCode() != kControlHelloCode || message.GetName() != kHelloName)
        return false;
    // Compared as text, so the same token in lower-case digits is refused.
    const std::string want = TokenHex(token);
    const std::string& got = message.GetArguments();
    if (got.size() != want.size())
        return false;
    // Collects the differing bits of all characters, so the loop's length does not depend on where
    // the first mismatch lies.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < want.size(); ++i)
        difference |= static_cast<unsigned char>(got[i] ^ want[i]);
    return difference == 0;
}

} // namespace qvx::common

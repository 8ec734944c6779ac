#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qvx::common {

// The proof that a control connection comes from one of our user's programs.
// The server draws a random token at start and publishes it in the record
// information block, which only our user can map (0600). A client's first
// message on the control port is the hello that carries it; the server closes
// any connection whose first message is not that hello, unread. The peer's
// user id in /proc/net/tcp alone is racy: a peer socket that is already
// closed is listed as a time-wait entry owned by root.
//
// The hello is an ordinary control message of code 0, so the framing and the
// message format stay as the peers know them.
inline constexpr std::int32_t kControlHelloCode = 0;

// A fresh random token, never 0 (0 means "none published").
std::uint64_t MakeControlToken();

// "|00|PPPPPPPP|token|<16 hex digits>|"
std::string ControlHelloText(std::uint64_t token, std::int32_t pid);

// Whether the text is the hello of this token; compares in constant time.
bool IsControlHello(std::string_view text, std::uint64_t token);

} // namespace qvx::common

// The one check of a server setting: an https address with a plain host.
//
// A setting names a server by scheme and host only ("https://host" or "https://host:port"); the
// app appends its own fixed paths. httpsOrigin() accepts exactly that form, with trailing slashes
// dropped, and refuses everything else: another scheme, an empty host or port ("https://",
// "https://host:"), a port outside 1..65535, user information, a path, a query or a fragment,
// and characters a host name does not hold. Every feature that talks to a configured server
// (feedback, version check, download) takes its base address from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lv {

// "https://host[:port]" for a valid setting, nullopt otherwise.
std::optional<std::string> httpsOrigin(std::string_view setting);

// The one scheme check of an address the transports are handed: true when `url` starts with
// `scheme` (lower case, with its separator: "https://", "mailto:"), compared without case, and
// has something after it.
bool hasScheme(std::string_view url, std::string_view scheme);

} // namespace lv

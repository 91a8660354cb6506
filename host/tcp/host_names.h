#pragma once
// Address texts and host-name look-ups of the platform: whether a text is a literal IPv4 or IPv6
// address, and the addresses a host name resolves to (a blocking look-up on the calling thread).
// Any thread.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::host::tcp {

struct ResolvedAddress {
  std::string text;  // numeric form: "127.0.0.1", "::1"
  bool ipv6 = false;
};

// True for a literal address ("10.0.0.1", "::1", "fe80::1"); false for names and junk.
bool IsLiteralAddress(std::string_view text);
bool IsIPv6Literal(std::string_view text);

// The stream-socket addresses of `name` in the resolver's order; empty with *error set when the
// name cannot be resolved.
std::vector<ResolvedAddress> Resolve(std::string_view name, std::string* error = nullptr);

// Where a connect to `host` goes: a literal address as it stands, else the first address the name
// resolves to (`looked_up` set); none, with *error set, when the name cannot be resolved.
struct HostAddress {
  ResolvedAddress address;
  bool looked_up = false;
};
std::optional<HostAddress> AddressOf(std::string_view host, std::string* error = nullptr);

}  // namespace orv::host::tcp

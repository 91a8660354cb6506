/*
 * Tells literal addresses from host names with inet_pton and turns names into numeric addresses
 * through getaddrinfo. AddressOf joins the two: a literal skips the resolver, and a name takes the
 * first entry that Resolve returns. The functions share no state; failure shows as false, an empty
 * list or an empty optional.
 */
#include "host/tcp/host_names.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace orv::host::tcp {

bool IsIPv6Literal(std::string_view text) {
  std::string z(text);
  in6_addr a6{};
  // inet_pton reads up to the first NUL, so without this check "::1" followed by a NUL and junk
  // would pass as "::1".
  return z.find('\0') == std::string::npos && inet_pton(AF_INET6, z.c_str(), &a6) == 1;
}

bool IsLiteralAddress(std::string_view text) {
  std::string z(text);
  if (z.find('\0') != std::string::npos) return false;
  in_addr a4{};
  return inet_pton(AF_INET, z.c_str(), &a4) == 1 || IsIPv6Literal(text);
}

std::vector<ResolvedAddress> Resolve(std::string_view name, std::string* error) {
  std::vector<ResolvedAddress> out;
  std::string z(name);
  if (z.empty() || z.find('\0') != std::string::npos) {
    if (error) *error = "empty or malformed host name";
    return out;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  const int rc = getaddrinfo(z.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    if (error) *error = gai_strerror(rc);
    return out;
  }
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    if (ai->ai_family == AF_INET) {
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr, text, sizeof text);
      out.push_back({text, false});
    } else if (ai->ai_family == AF_INET6) {
      inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr, text,
                sizeof text);
      out.push_back({text, true});
    }
  }
  freeaddrinfo(list);
  // A successful look-up can still leave the list empty, since entries of other families are
  // skipped.
  if (out.empty() && error) *error = "no address";
  return out;
}

std::optional<HostAddress> AddressOf(std::string_view host, std::string* error) {
  if (IsLiteralAddress(host)) return HostAddress{{std::string(host), IsIPv6Literal(host)}, false};
  std::vector<ResolvedAddress> found = Resolve(host, error);
  if (found.empty()) return std::nullopt;
  return HostAddress{std::move(found.front()), true};
}

}  // namespace orv::host::tcp

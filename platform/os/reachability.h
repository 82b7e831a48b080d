#pragma once
// Whether the internet looks reachable, judged from the machine's own network state without
// sending a single packet: an interface that is up and running, is not loopback and holds a
// routable address, and (where the routing table can be read, as on Linux) a default route
// through such an interface. The desktop has no carrier data, so the answer is ViaLocalArea or
// NotReachable. The parsing steps are exposed for tests.

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/app.h"

namespace os::reachability {

// The names of interfaces that are up, running, not loopback, with a routable address.
struct UsableInterfaces {
    std::set<std::string> ipv4;
    std::set<std::string> ipv6;
};

// True for an IPv4 address (network byte order, a.b.c.d as bytes) that can carry traffic beyond
// the machine: not 0.0.0.0/8, loopback 127/8, link-local 169.254/16, multicast or broadcast.
bool IsRoutableIpv4(const std::array<uint8_t, 4>& address);

// True for an IPv6 address that is not unspecified, loopback, link-local (fe80::/10) or multicast.
bool IsRoutableIpv6(const std::array<uint8_t, 16>& address);

// True when the text of /proc/net/route holds an up, non-reject default route (destination and
// mask 0) through one of `interfaces`.
bool HasDefaultRouteIpv4(std::string_view procNetRoute, const std::set<std::string>& interfaces);

// The same for the text of /proc/net/ipv6_route (destination ::/0).
bool HasDefaultRouteIpv6(std::string_view procNetIpv6Route,
                         const std::set<std::string>& interfaces);

// Lists the usable interfaces of this machine.
UsableInterfaces ListUsableInterfaces();

// The machine's answer: ViaLocalArea or NotReachable.
engine::Reachability Probe();

}  // namespace os::reachability

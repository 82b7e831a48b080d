/*
 * Judges from local network state alone, sending nothing, whether the machine has a way out.
 * Outside Windows, Probe gathers the interfaces with a routable address, kept apart by address
 * family, and then looks in the kernel's routing tables for a default route through one of them.
 * On Windows it walks the adapter list for one with a gateway. The address tests and route parsers
 * work only on their arguments, so they can be tried on sample text. The answer is a hint:
 * ViaLocalArea does not prove that a remote host will reply.
 */
#include "platform/os/reachability.h"

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#if defined(_WIN32)
#include <iphlpapi.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <vector>
#else
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

namespace os::reachability {
namespace {

constexpr unsigned long kRouteUp = 0x0001;      // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;  // RTF_REJECT

#if !defined(_WIN32)
// The whole content of a file, or nothing when it cannot be read.
std::optional<std::string> ReadAll(const char* path) {
    std::ifstream in(path);
    if (!in) return std::nullopt;
    // Reads to the end of the stream without asking for a size, since files under /proc report a
    // size of 0. A file that opens but is empty gives an empty string, which Probe treats as a
    // table without routes.
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}
#endif

// Parses a hexadecimal field; false when it is not one.
bool ParseHex(const std::string& field, unsigned long* value) {
    // Sixteen digits fill a 64-bit value. Where unsigned long is narrower, stoul throws on
    // overflow and the catch turns that into false.
    if (field.empty() || field.size() > 16) return false;
    try {
        size_t used = 0;
        *value = std::stoul(field, &used, 16);
        // stoul stops at the first character it cannot use: "00g" yields 0 with `used` 2 of 3, so
        // the field is refused.
        return used == field.size();
    } catch (...) {
        return false;
    }
}

// True when `flags` marks a route that is up and not a reject route.
bool UsableRoute(const std::string& flagsField) {
    unsigned long flags = 0;
    // 0003 has the up bit without the reject bit and passes; 0201 has both and fails.
    return ParseHex(flagsField, &flags) && (flags & kRouteUp) != 0 && (flags & kRouteReject) == 0;
}

}  // namespace

// Private ranges such as 192.168.x.x pass, because a router can carry their traffic outward.
// Loopback and link-local 169.254.x.x addresses do not.
bool IsRoutableIpv4(const std::array<uint8_t, 4>& a) {
    if (a[0] == 0 || a[0] == 127) return false;
    if (a[0] == 169 && a[1] == 254) return false;
    if (a[0] >= 224) return false;  // multicast, reserved and broadcast
    return true;
}

bool IsRoutableIpv6(const std::array<uint8_t, 16>& a) {
    bool zeroPrefix = true;
    for (int i = 0; i < 15; ++i) zeroPrefix = zeroPrefix && a[i] == 0;
    if (zeroPrefix && (a[15] == 0 || a[15] == 1)) return false;  // :: and ::1
    // The mask keeps the top two bits of the second byte, so fe80 to febf match while fec0 does
    // not.
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return false;     // fe80::/10
    if (a[0] == 0xff) return false;                              // multicast
    return true;
}

// A row such as "eth0 00000000 0102A8C0 0003 0 0 100 00000000" counts when `interfaces` holds
// eth0. Columns after the mask are ignored, and a row with fewer than eight is skipped.
bool HasDefaultRouteIpv4(std::string_view procNetRoute, const std::set<std::string>& interfaces) {
    std::istringstream lines{std::string(procNetRoute)};
    std::string line;
    std::getline(lines, line);  // column titles
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string iface, destination, gateway, flags, refCount, use, metric, mask;
        if (!(fields >> iface >> destination >> gateway >> flags >> refCount >> use >> metric >>
              mask)) {
            continue;
        }
        unsigned long dest = 1, netmask = 1;
        // Destination and mask must both be zero, as only a zero mask matches every address. The
        // table's byte order does not matter when comparing with zero.
        if (ParseHex(destination, &dest) && ParseHex(mask, &netmask) && dest == 0 && netmask == 0 &&
            UsableRoute(flags) && interfaces.count(iface) != 0) {
            return true;
        }
    }
    return false;
}

bool HasDefaultRouteIpv6(std::string_view procNetIpv6Route,
                         const std::set<std::string>& interfaces) {
    std::istringstream lines{std::string(procNetIpv6Route)};
    std::string line;
    // This table has no title row, so the first line is already a route; the interface name comes
    // last.
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, refCount, use,
            flags, iface;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
              refCount >> use >> flags >> iface)) {
            continue;
        }
        // The address is 32 hex digits without colons and the prefix length two, so ::/0 can be
        // compared as text. An entry with flags 00200200 is refused: it lacks the up bit and
        // carries the reject bit.
        if (destination == std::string(32, '0') && prefix == "00" && UsableRoute(flags) &&
            interfaces.count(iface) != 0) {
            return true;
        }
    }
    return false;
}

#if defined(_WIN32)

// Probe on this platform reads the adapter list itself and does not use these sets.
UsableInterfaces ListUsableInterfaces() { return {}; }

engine::Reachability Probe() {
    // An adapter that is up, not loopback, with a gateway: the Windows form of a default route.
    ULONG size = 16 * 1024;
    std::vector<unsigned char> buffer;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // On overflow the call writes the size it needs into `size`, and the next pass grows the
    // buffer to match. The list may grow between calls, hence several tries; if the third still
    // overflows, the result is NotReachable.
    for (int tries = 0; tries < 3 && rc == ERROR_BUFFER_OVERFLOW; ++tries) {
        buffer.resize(size);
        rc = GetAdaptersAddresses(AF_UNSPEC,
                                  GAA_FLAG_INCLUDE_GATEWAYS | GAA_FLAG_SKIP_ANYCAST |
                                      GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
                                  nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                                  &size);
    }
    if (rc != NO_ERROR) return engine::Reachability::NotReachable;
    for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (adapter->OperStatus == IfOperStatusUp && adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK &&
            adapter->FirstGatewayAddress != nullptr && adapter->FirstUnicastAddress != nullptr) {
            return engine::Reachability::ViaLocalArea;
        }
    }
    return engine::Reachability::NotReachable;
}

#else

UsableInterfaces ListUsableInterfaces() {
    UsableInterfaces usable;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return usable;
    // The list has one entry per address, so an interface can come up repeatedly. The sets absorb
    // repeats, and a name may land in both.
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        if (entry->ifa_addr == nullptr || entry->ifa_name == nullptr || (flags & IFF_UP) == 0 ||
            (flags & IFF_RUNNING) == 0 || (flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        if (entry->ifa_addr->sa_family == AF_INET) {
            sockaddr_in address{};
            // Copying into a typed struct avoids reading the generic sockaddr through a pointer of
            // another type.
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            std::array<uint8_t, 4> bytes{};
            // sin_addr is in network byte order, so bytes[0] is the first number of the dotted
            // form, as IsRoutableIpv4 expects.
            std::memcpy(bytes.data(), &address.sin_addr, bytes.size());
            if (IsRoutableIpv4(bytes)) usable.ipv4.insert(entry->ifa_name);
        } else if (entry->ifa_addr->sa_family == AF_INET6) {
            sockaddr_in6 address{};
            std::memcpy(&address, entry->ifa_addr, sizeof address);
            std::array<uint8_t, 16> bytes{};
            std::memcpy(bytes.data(), &address.sin6_addr, bytes.size());
            if (IsRoutableIpv6(bytes)) usable.ipv6.insert(entry->ifa_name);
        }
    }
    // The sets hold their own copies of the names, so the list can go.
    freeifaddrs(list);
    return usable;
}

engine::Reachability Probe() {
    UsableInterfaces usable = ListUsableInterfaces();
    if (usable.ipv4.empty() && usable.ipv6.empty()) return engine::Reachability::NotReachable;
    std::optional<std::string> routes4 = ReadAll("/proc/net/route");
    std::optional<std::string> routes6 = ReadAll("/proc/net/ipv6_route");
    if (!routes4 && !routes6) {
        // No readable routing table (not Linux): a usable interface is the best sign there is.
        return engine::Reachability::ViaLocalArea;
    }
    // Each table is matched only with interfaces of its own family: an IPv6 default route through
    // an interface with just a routable IPv4 address does not count. One unreadable table leaves
    // the other to decide.
    if ((routes4 && HasDefaultRouteIpv4(*routes4, usable.ipv4)) ||
        (routes6 && HasDefaultRouteIpv6(*routes6, usable.ipv6))) {
        return engine::Reachability::ViaLocalArea;
    }
    return engine::Reachability::NotReachable;
}

#endif

}  // namespace os::reachability

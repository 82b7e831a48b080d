// The network check reads interface addresses and the routing table; these are its parsing and
// classification steps on known inputs.

#include "platform/os/reachability.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace os::reachability;

TEST(Reachability, Ipv4AddressClasses) {
    struct Case {
        std::array<uint8_t, 4> address;
        bool routable;
    };
    // Private ranges count as routable, since a machine behind a home router has just such an
    // address. Loopback, link-local (169.254), the unspecified address, multicast and broadcast do
    // not.
    const Case cases[] = {
        {{192, 168, 1, 20}, true}, {{10, 0, 0, 5}, true},         {{81, 2, 3, 4}, true},
        {{127, 0, 0, 1}, false},   {{169, 254, 3, 9}, false},     {{0, 0, 0, 0}, false},
        {{224, 0, 0, 1}, false},   {{255, 255, 255, 255}, false},
    };
    for (const Case& c : cases) {
        // The casts make the bytes print as numbers; a uint8_t would be streamed as a character.
        EXPECT_EQ(IsRoutableIpv4(c.address), c.routable)
            << int(c.address[0]) << "." << int(c.address[1]);
    }
}

TEST(Reachability, Ipv6AddressClasses) {
    struct Case {
        std::array<uint8_t, 16> address;
        bool routable;
    };
    // A unique local address (fd00) is routable, like a private IPv4 one. Link-local is fe80::/10,
    // whose second byte runs from 80 to bf, so both ends are tried: a test for fe80 alone would
    // let febf through.
    const Case cases[] = {
        {{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
        {{0xfd, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, true},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {{0xfe, 0xbf, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
        {{0xff, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsRoutableIpv6(c.address), c.routable) << std::hex << int(c.address[0]);
    }
}

TEST(Reachability, Ipv4DefaultRouteThroughAUsableInterface) {
    // The rows follow the layout of Linux's /proc/net/route, whose first line names the columns
    // and must be skipped.
    const std::string header =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
    struct Case {
        const char* name;
        std::string rows;
        bool expected;
    };
    // A default route has destination and mask 00000000. Addresses are hexadecimal in
    // little-endian order, so 0101A8C0 is 192.168.1.1. Flags are hexadecimal bits: 1 is up, 2 is
    // gateway and 200 is reject. So 0003 passes, 0002 is not up, and 0201 is up but rejects. A
    // gateway is not required, so the tun0 row fails only for its interface. The garbled row ends
    // after two fields and must be passed over.
    const Case cases[] = {
        {"default via wlan0", "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n",
         true},
        {"only the local network",
         "wlan0\t0001A8C0\t00000000\t0001\t0\t0\t600\t00FFFFFF\t0\t0\t0\n", false},
        {"default via an interface without an address",
         "tun0\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n", false},
        {"default route that is down",
         "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n", false},
        {"reject default route", "wlan0\t00000000\t00000000\t0201\t0\t0\t600\t00000000\t0\t0\t0\n",
         false},
        {"garbled row", "wlan0\tzz\n", false},
        {"empty table", "", false},
    };
    for (const Case& c : cases) {
        // The list names the interfaces with a usable address. The empty table still has its
        // header, which must not count as a route.
        EXPECT_EQ(HasDefaultRouteIpv4(header + c.rows, {"wlan0", "eth0"}), c.expected) << c.name;
    }
}

TEST(Reachability, Ipv6DefaultRouteThroughAUsableInterface) {
    // An IPv6 address is written here as 32 hex digits without colons, so this is the all-zero
    // address.
    const std::string zero(32, '0');
    struct Case {
        const char* name;
        std::string rows;
        bool expected;
    };
    // The IPv6 table has no header and puts the interface last. The second field is the prefix
    // length in hexadecimal, so 00 marks a default route and 40 a 64-bit prefix. Flags come just
    // before the interface: 00000003 is up with a gateway, while 00200201 contains the reject bit
    // 200 and must fail despite its zero prefix.
    const Case cases[] = {
        {"default via eth0",
         zero + " 00 " + zero +
             " 00 fd000000000000000000000000000001 00000400 00000002 "
             "00000000 00000003     eth0\n",
         true},
        {"reject route",
         zero + " 00 " + zero + " 00 " + zero + " ffffffff 00000001 00000000 00200201     eth0\n",
         false},
        {"a prefix route only",
         "fd000000000000000000000000000000 40 " + zero + " 00 " + zero +
             " 00000100 00000001 00000000 00000001     eth0\n",
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HasDefaultRouteIpv6(c.rows, {"eth0"}), c.expected) << c.name;
    }
}

}  // namespace

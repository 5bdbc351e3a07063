// SPDX-License-Identifier: GPL-3.0-or-later
// The usbmon header as the capture replay reads it: which packets are a device's input reports.
#include "tests/decode/usbmon_captures.h"
#include "tools/decode/usbmon_packet.h"

#include <gtest/gtest.h>

namespace kx::tools {
namespace {

using test::Bytes;
using test::UsbmonEvent;

// Every case is built in both header sizes. Only the first two count as input reports, yet the
// device, length and data must be read the same in each case.
TEST(UsbmonPacket, OnlyCompletedInterruptInTransfersWithDataAreInputReports)
{
    const Bytes report = {0xF2, 0x5E, 0x62, 0, 0, 0, 0, 0};
    const struct {
        const char *what;
        UsbmonEvent event;
        bool input;
    } cases[] = {
        {"completed interrupt IN", {{3, 12}, 'C', 1, 0x81, 0, report, {}}, true},
        {"at another IN endpoint", {{3, 12}, 'C', 1, 0x83, 0, report, {}}, true},
        {"submitted", {{3, 12}, 'S', 1, 0x81, -115, report, {}}, false},
        {"failed", {{3, 12}, 'E', 1, 0x81, 0, report, {}}, false},
        {"bulk", {{3, 12}, 'C', 3, 0x81, 0, report, {}}, false},
        {"control", {{3, 12}, 'C', 2, 0x80, 0, report, {}}, false},
        {"isochronous", {{3, 12}, 'C', 0, 0x81, 0, report, {}}, false},
        {"interrupt OUT", {{3, 12}, 'C', 1, 0x01, 0, report, {}}, false},
        {"ended with an error", {{3, 12}, 'C', 1, 0x81, -71, report, {}}, false},
        {"killed, without data", {{3, 12}, 'C', 1, 0x81, -2, {}, {}}, false},
        {"without data", {{3, 12}, 'C', 1, 0x81, 0, {}, {}}, false},
    };
    // The 48-byte and 64-byte headers must give the same results for each case.
    for (const int linkType : {kLinkTypeUsbLinux, kLinkTypeUsbLinuxMmapped}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", link type " + std::to_string(linkType));
            const Bytes packet = test::usbmonPacket(linkType, c.event);
            const auto read = readUsbmonPacket(linkType, packet);
            ASSERT_TRUE(std::holds_alternative<UsbmonPacket>(read));
            const UsbmonPacket &p = std::get<UsbmonPacket>(read);
            EXPECT_EQ(p.interruptIn, c.input);
            EXPECT_EQ(p.device, (UsbDeviceAddress{3, 12}));
            // No case sets a length, so the header's transfer length is the data's size.
            EXPECT_EQ(p.length, c.event.data.size());
            EXPECT_EQ(Bytes(p.data.begin(), p.data.end()), c.event.data);
        }
    }
}

TEST(UsbmonPacket, APacketGivesWhatWasCapturedOfItsTransferAndNoMore)
{
    const Bytes report = {0xF2, 0x5E, 0x62, 0, 0, 0, 0, 0};
    Bytes packet = test::usbmonPacket(kLinkTypeUsbLinuxMmapped, {{1, 5}, 'C', 1, 0x81, 0, report, {}});
    // Three data bytes remain while the header still says eight were kept. The reader must give
    // length 8 but only the three bytes actually present.
    packet.resize(64 + 3); // the header still says eight bytes were kept
    const auto cut = readUsbmonPacket(kLinkTypeUsbLinuxMmapped, packet);
    ASSERT_TRUE(std::holds_alternative<UsbmonPacket>(cut));
    EXPECT_EQ(std::get<UsbmonPacket>(cut).length, 8u);
    EXPECT_EQ(Bytes(std::get<UsbmonPacket>(cut).data.begin(), std::get<UsbmonPacket>(cut).data.end()),
              Bytes(report.begin(), report.begin() + 3));

    // A damaged header that says more was kept than the transfer carried.
    const Bytes longer = test::usbmonPacket(kLinkTypeUsbLinuxMmapped, {{1, 5}, 'C', 1, 0x81, 0, Bytes(40, 0xF7), 8});
    const auto damaged = readUsbmonPacket(kLinkTypeUsbLinuxMmapped, longer);
    ASSERT_TRUE(std::holds_alternative<UsbmonPacket>(damaged));
    EXPECT_EQ(std::get<UsbmonPacket>(damaged).data.size(), 8u);

    // One byte short of the 64-byte header, so the reader returns a message instead of a packet.
    packet.resize(63);
    const auto shortHeader = readUsbmonPacket(kLinkTypeUsbLinuxMmapped, packet);
    ASSERT_TRUE(std::holds_alternative<std::string>(shortHeader));
    EXPECT_EQ(std::get<std::string>(shortHeader), "63 bytes, shorter than the 64-byte usbmon header");
}

TEST(UsbDeviceAddress, IsBusDotDeviceInDecimal)
{
    const struct {
        const char *text;
        std::optional<UsbDeviceAddress> address;
    } cases[] = {
        {"1.5", UsbDeviceAddress{1, 5}}, {"003.012", UsbDeviceAddress{3, 12}}, {"65535.255", UsbDeviceAddress{65535, 255}},
        {"1.256", std::nullopt},         {"65536.1", std::nullopt},            {"1", std::nullopt},
        {"1.", std::nullopt},            {".5", std::nullopt},                 {"1.5.6", std::nullopt},
        {"-1.5", std::nullopt},          {"1.x", std::nullopt},                {"1:5", std::nullopt},
    };
    // Accepted: a bus up to 65535, a device up to 255, with leading zeros allowed. Rejected:
    // values out of range, a missing or extra part, a sign, a non-digit and another separator.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseUsbDeviceAddress(c.text), c.address);
        if (c.address) {
            // Each valid address must come back unchanged through usbDeviceText and a second
            // parse.
            EXPECT_EQ(parseUsbDeviceAddress(usbDeviceText(*c.address)), c.address);
        }
    }
}

} // namespace
} // namespace kx::tools

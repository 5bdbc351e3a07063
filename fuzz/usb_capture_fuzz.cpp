// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary usbmon packets through the capture replay of the decoders' --usb, as libpcap hands
// them over: the headers read, the device chosen, and its reports through the gathering and the
// build's decoder. Input: the first byte picks the link type (bit 0) and whether a device is named
// (bit 1: bus and device in the next two bytes); then packets, each a two-byte length (low byte
// first) and that many bytes.
#include "fuzz/fuzz_check.h"
#include "meter/headless_window.h"
#include "meter/startup.h"
#include "meter/usb_report_handlers.h"
#include "tools/decode/usb_capture_replay.h"

#include <algorithm>

using namespace kx::meter;
using namespace kx::tools;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int linkType = data[0] & 1 ? kLinkTypeUsbLinuxMmapped : kLinkTypeUsbLinux;
    std::optional<UsbDeviceAddress> named;
    if (data[0] & 2)
        named = UsbDeviceAddress{data[1], data[2]};
    const std::span<const std::uint8_t> packets(data + 3, size - 3);

    std::span<const std::uint8_t> last;
    const CapturePass pass = [&](const CapturePacket &packet) -> std::optional<std::string> {
        std::span<const std::uint8_t> rest = packets;
        for (std::uint64_t number = 1; rest.size() >= 2; ++number) {
            const std::size_t length = std::min<std::size_t>(rest[0] | rest[1] << 8, rest.size() - 2);
            last = rest.subspan(2, length);
            if (std::optional<std::string> stop = packet(linkType, number, last))
                return stop;
            rest = rest.subspan(2 + length);
        }
        return std::nullopt;
    };

    HeadlessWindow window;
    Meter meter(buildProfileFlags());
    startProfile(meter);
    UsbReports reports;
    const std::optional<std::string> error = replayUsbCapture(pass, named, [&](std::span<const std::uint8_t> report) {
        // A report is the whole data of the packet at hand, an input report of the device replayed.
        const auto read = readUsbmonPacket(linkType, last);
        fuzzCheck(std::holds_alternative<UsbmonPacket>(read));
        const UsbmonPacket &packet = std::get<UsbmonPacket>(read);
        fuzzCheck(packet.interruptIn && (!named || packet.device == *named));
        fuzzCheck(report.data() == packet.data.data() && report.size() == packet.data.size());
        fuzzCheck(report.size() == packet.length && report.size() <= kAdapterReportBytes);
        const UsbReportResult result =
            kUsbConnectHandler(meter, window.user, reports, 0, report.data(), static_cast<std::uint16_t>(report.size()));
        if (result.frame)
            (void)window.apply(*result.frame);
    });
    fuzzCheck(!error || !error->empty());
    return 0;
}

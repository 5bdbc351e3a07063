// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/usb_input.h"

#include "tools/decode/input.h"
#include "tools/decode/pcap_packets.h"
#include "tools/decode/usb_report_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kx::tools {

namespace {

// Enough to tell a capture's magic number from text.
constexpr std::size_t kHeadBytes = 4;

// Accepts printable ASCII and the control characters tab through carriage return (9 to 13). An
// empty head counts as text, so empty input goes through the line reader and ends with no reports.
bool isText(std::string_view head)
{
    return std::all_of(head.begin(), head.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || (c >= '\t' && c <= '\r');
    });
}

// Whether the input rewinds decides everything: a file can run the two passes that discovering the
// device needs, but a pipe gives only one pass, so without DEVICE it is refused before reading.
std::optional<std::string> replayCapture(InputFile &input, const std::string &head,
                                         std::optional<UsbDeviceAddress> device, const UsbReportSink &report)
{
    // A file is read from its start for each pass; a pipe only once, its first bytes given back.
    const bool rewinds = input.rewind();
    if (!rewinds && !device)
        return std::string("a capture that cannot be read twice needs --device BUS.DEV");
    return replayUsbCapture(
        [&](const CapturePacket &packet) -> std::optional<std::string> {
            // A file is rewound before each pass so that the second pass starts again at the first
            // packet; the head is then not given back, since it is read again from the file.
            if (rewinds && !input.rewind())
                return std::string(std::strerror(errno));
            return readCapturePackets(input, rewinds ? std::string_view() : head, packet);
        },
        device, report);
}

} // namespace

// Reads up to four bytes to choose between a capture, hex text and neither. Most errors get the
// input's name as prefix through named. Errors from readAll's callback are named inside it, so
// they are returned unchanged.
std::optional<std::string> readUsbInput(const std::string &path, std::optional<UsbDeviceAddress> device,
                                        const UsbReportSink &report)
{
    auto opened = InputFile::open(path);
    if (auto *error = std::get_if<std::string>(&opened))
        return *error;
    InputFile &input = std::get<InputFile>(opened);
    const auto named = [&](const std::optional<std::string> &error) -> std::optional<std::string> {
        return error ? std::optional(input.name() + ": " + *error) : std::nullopt;
    };
    std::string head;
    if (std::optional<std::string> error = input.readUpTo(head, kHeadBytes))
        return error;
    if (isPacketCapture(head))
        return named(replayCapture(input, head, device, report));
    if (!isText(head))
        return named("neither a usbmon capture (pcap, pcapng) nor adapter reports in hex text");
    if (device)
        return named("--device picks a device of a capture; this is text");
    // The head bytes were already taken from the input, so they go to the line reader before the
    // rest.
    UsbReportLines lines(report);
    if (std::optional<std::string> error = lines.add(head))
        return named(error);
    if (std::optional<std::string> error = input.readAll([&](std::string_view text) { return named(lines.add(text)); }))
        return error;
    return named(lines.finish());
}

} // namespace kx::tools

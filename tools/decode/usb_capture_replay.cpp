// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/usb_capture_replay.h"

#include <set>
#include <variant>

namespace kx::tools {

namespace {

// Joins with ", " in the set's order, which the defaulted <=> makes ascending by bus, then device.
std::string deviceList(const std::set<UsbDeviceAddress> &devices)
{
    std::string text;
    for (const UsbDeviceAddress &device : devices)
        text += (text.empty() ? "" : ", ") + usbDeviceText(device);
    return text;
}

// The devices that sent input reports in one pass, and the reports of REPLAYED (if any) handed on.
std::optional<std::string> runPass(const CapturePass &pass, std::optional<UsbDeviceAddress> replayed,
                                   const UsbReportSink &report, std::set<UsbDeviceAddress> &senders)
{
    // Each packet's header is read, and an unreadable one stops the pass with the packet number as
    // prefix. Every sender of an input report is recorded, even when it is not the one replayed,
    // so that a first pass can list them all.
    return pass([&](int linkType, std::uint64_t number, std::span<const std::uint8_t> bytes) -> std::optional<std::string> {
        const auto at = [&](const std::string &message) { return "packet " + std::to_string(number) + ": " + message; };
        const auto read = readUsbmonPacket(linkType, bytes);
        if (const auto *error = std::get_if<std::string>(&read))
            return at(*error);
        const UsbmonPacket &packet = std::get<UsbmonPacket>(read);
        if (!packet.interruptIn)
            return std::nullopt;
        senders.insert(packet.device);
        // An empty REPLAYED never equals a device, so the discovery pass hands no report on.
        if (packet.device != replayed)
            return std::nullopt;
        if (std::optional<std::string> fault = adapterReportFault(packet.length, packet.data.size()))
            return at(*fault);
        report(packet.data);
        return std::nullopt;
    });
}

} // namespace

// With the 8-byte limit, a length of 9 is too long, and a length of 8 with 5 kept is cut short. A
// length of 0 gives no fault.
std::optional<std::string> adapterReportFault(std::size_t length, std::size_t kept)
{
    if (length > kAdapterReportBytes)
        return "a report of " + std::to_string(length) + " bytes, longer than the adapter's " +
               std::to_string(kAdapterReportBytes);
    if (kept < length)
        return "a report cut short: " + std::to_string(kept) + " of its " + std::to_string(length) +
               " bytes captured";
    return std::nullopt;
}

// Without DEVICE, the first pass only finds the senders. Its fault is returned only when nobody
// sent a report; if exactly one device did, the second pass replays up to the same fault.
std::optional<std::string> replayUsbCapture(const CapturePass &pass, std::optional<UsbDeviceAddress> device,
                                            const UsbReportSink &report)
{
    std::set<UsbDeviceAddress> senders;
    if (!device) {
        // A capture spoilt part way (copied while it was written, say) still gives the frames before
        // the fault, when the reports before it came from one device: the second pass stops there too.
        const std::optional<std::string> fault = runPass(pass, std::nullopt, report, senders);
        if (senders.empty())
            return fault ? fault : std::string("no device sent input reports (completed interrupt-IN transfers)");
        if (senders.size() > 1)
            return "input reports of several devices (" + deviceList(senders) + "); pick one with --device BUS.DEV";
        device = *senders.begin();
        // Cleared so the set shows only what the replaying pass saw, which the check below relies
        // on.
        senders.clear();
    }
    if (std::optional<std::string> error = runPass(pass, device, report, senders))
        return error;
    // The pass read cleanly but the chosen device never sent a completed interrupt-IN report; the
    // message lists the devices that did.
    if (!senders.contains(*device))
        return "device " + usbDeviceText(*device) + " sent no input reports; " +
               (senders.empty() ? std::string("no device did") : "devices that did: " + deviceList(senders));
    return std::nullopt;
}

} // namespace kx::tools

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/decode/usbmon_packet.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kx::tools {

// The adapter's input report: a count byte and up to seven meter bytes. A longer report comes from
// another device, not from the meter's cable.
inline constexpr std::size_t kAdapterReportBytes = 8;

// Why a report of LENGTH bytes, KEPT of them recorded, cannot be replayed as the adapter's: it is
// longer than the adapter's, or it was cut short.
std::optional<std::string> adapterReportFault(std::size_t length, std::size_t kept);

// One adapter report (its data bytes, without a report ID), on its way to the decoder.
using UsbReportSink = std::function<void(std::span<const std::uint8_t>)>;

// One pass over a capture hands every packet, in order and numbered from 1, to a CapturePacket,
// and stops with its message; the pass's own message says why the capture could not be read on.
using CapturePacket = std::function<std::optional<std::string>(int linkType, std::uint64_t number,
                                                               std::span<const std::uint8_t> packet)>;
using CapturePass = std::function<std::optional<std::string>(const CapturePacket &)>;

// Replays, in order, the input reports that one device sent in a usbmon capture: DEVICE, or
// without it the only device that sent any, which a first pass finds (so PASS runs twice). The
// message says why the replay cannot start or where it stopped (a packet cut short, a report
// longer than the adapter's); what was replayed before stays replayed.
std::optional<std::string> replayUsbCapture(const CapturePass &pass, std::optional<UsbDeviceAddress> device,
                                            const UsbReportSink &report);

} // namespace kx::tools

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/headless_window.h"
#include "meter/meter.h"
#include "meter/startup.h"
#include "meter/usb_reports.h"
#include "tools/decode/options.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace kx::tools {

// The build's data path on a headless window, giving one JSON line per decoder run. Whatever
// delivers the bytes (a file, a serial port) hands them over block by block with feed(); the USB
// adapter's reports go one by one to feedUsbReport().
class DecodeSession {
public:
    // Takes each line, and whether the run failed (its "error" is set).
    using LineSink = std::function<void(const std::string &json, bool failed)>;

    // The session, or the message why the options cannot make one (no receiver, a bad limit).
    static std::variant<std::unique_ptr<DecodeSession>, std::string> create(const DecodeOptions &options,
                                                                           LineSink sink);

    // One block as the serial driver would deliver it.
    void feed(const std::uint8_t *data, std::int32_t size);
    // One input report of the adapter (its data bytes, report ID 0), gathered and decoded by the
    // handler "USB Connect" installs in the window.
    void feedUsbReport(std::span<const std::uint8_t> report);

private:
    DecodeSession(const DecodeOptions &options, LineSink sink);
    // A frame end of the serial receivers: a line for every decoder run and every refused frame.
    void frameEnded(const meter::FrameResult &result);
    void print(std::string_view frame, const meter::Failure &error);

    LineSink sink_;
    meter::HeadlessWindow window_;
    meter::Meter meter_;
    meter::StartedProfile started_;
    meter::UsbReports usbReports_;
    meter::FrameSink frameEnds_;
};

} // namespace kx::tools

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/meter.h"
#include "meter/usb_reports.h"

#include <cstdint>
#include <optional>

namespace kx::meter {

// Reports without meter data after which the USB link tells the user the meter seems off.
#if defined(KX52B_BUILD_40K)
inline constexpr std::int32_t kUsbIdleThreshold = 1900;
#elif defined(KX52B_BUILD_4K)
inline constexpr std::int32_t kUsbIdleThreshold = 600;
#endif

// What one adapter report does: what the USB link keeps (the history line, the failure of the
// frame it completed) and the result of that frame, when the report completed one.
struct UsbReportResult {
    UsbReportOutcome outcome;
    std::optional<FrameResult> frame;
};

// The segment meter through the adapter (both builds): a gathered frame is shown in USBtxt and
// decoded when its bytes carry the positions 1 to E and it passes the segment frame check.
UsbReportResult HidSegmentData(Meter &meter, const FrameInputs &inputs, UsbReports &reports, std::uint8_t ReportID,
                               const std::uint8_t *Data, std::uint16_t Size);
#if defined(KX52B_BUILD_40K)
// The five-digit meter's line through the adapter: every gathered frame that passes the line check
// (nine data bytes, carriage return, line feed) goes to its decoder.
UsbReportResult HidExtendedData(Meter &meter, const FrameInputs &inputs, UsbReports &reports, std::uint8_t ReportID,
                                const std::uint8_t *Data, std::uint16_t Size);
#endif

// The handler "USB Connect" installs: the build's own meter, the five-digit line or the segment frames.
using UsbReportHandler = UsbReportResult (*)(Meter &, const FrameInputs &, UsbReports &, std::uint8_t ReportID,
                                             const std::uint8_t *Data, std::uint16_t Size);
#if defined(KX52B_BUILD_40K)
inline constexpr UsbReportHandler kUsbConnectHandler = &HidExtendedData;
#elif defined(KX52B_BUILD_4K)
inline constexpr UsbReportHandler kUsbConnectHandler = &HidSegmentData;
#endif

} // namespace kx::meter

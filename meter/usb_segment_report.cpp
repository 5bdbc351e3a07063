// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/usb_report_handlers.h"

#include "meter/frame_checks.h"
#include "meter/frame_receivers.h"

#include <string_view>

namespace kx::meter {

namespace {
// The position digits gathered from the reports must equal this string exactly, all fourteen
// positions from 1 to E in order, before the frame is checked and decoded.
constexpr std::string_view kSegmentPositions = "123456789ABCDE";
}

UsbReportResult HidSegmentData(Meter &meter, const FrameInputs &inputs, UsbReports &reports, std::uint8_t ReportID,
                               const std::uint8_t *Data, std::uint16_t Size)
{
    // The reports build up the frame in meter.state.LastFrame, which both the check and the
    // usbText assignment below read.
    GatheredReport gathered = gatherUsbReport(reports, meter.state.LastFrame, ReportID, Data, Size);
    UsbReportResult result{{std::move(gathered.historyLine), std::nullopt}, std::nullopt};
    // Until the frame is complete, only the history line goes back, with no frame result.
    if (!gathered.frameComplete)
        return result;
    FrameResult &frame = result.frame.emplace(undecodedFrame(meter));
    // A complete frame whose positions differ from the full sequence is not checked or decoded and
    // keeps what undecodedFrame gave it.
    if (gathered.positionDigits == kSegmentPositions) {
        if (Failure refused = checkSegmentFrame(meter.state.LastFrame))
            frame.failure = std::move(refused);
        else
            frame = LcdDisplay38B(meter, inputs);
    }
    // The label shows every gathered frame, decoded or not.
    frame.usbText = meter.state.LastFrame;
    // The outcome carries the frame's failure, so a caller sees it without opening the frame.
    result.outcome.failure = frame.failure;
    return result;
}

} // namespace kx::meter

// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/usb_report_handlers.h"

#include "meter/frame_checks.h"
#include "meter/frame_receivers.h"

namespace kx::meter {

namespace {

// One whole line is eleven bytes ending in carriage return and line feed. Anything else between
// two idle reports (a line cut by the reader starting, or one and a half lines) would be decoded
// from the wrong bytes.
bool isWholeLine(const std::string &LastFrame, const std::string &positionDigits)
{
    return LastFrame.size() == 11 && LastFrame.ends_with("DA") && positionDigits.ends_with("00");
}

} // namespace

UsbReportResult HidExtendedData(Meter &meter, const FrameInputs &inputs, UsbReports &reports, std::uint8_t ReportID,
                                const std::uint8_t *Data, std::uint16_t Size)
{
    GatheredReport gathered = gatherUsbReport(reports, meter.state.LastFrame, ReportID, Data, Size);
    UsbReportResult result{{std::move(gathered.historyLine), std::nullopt}, std::nullopt};
    if (!gathered.frameComplete)
        return result;
    Failure refused = checkLine({gathered.positionDigits, meter.state.LastFrame}, kUsbLine);
    if (!refused && !isWholeLine(meter.state.LastFrame, gathered.positionDigits))
        refused = "'" + meter.state.LastFrame + "' is not one whole line";
    const FrameResult &frame =
        result.frame.emplace(refused ? undecodedFrame(meter, std::move(refused)) : LcdDisplay53A(meter, inputs));
    result.outcome.failure = frame.failure;
    return result;
}

} // namespace kx::meter

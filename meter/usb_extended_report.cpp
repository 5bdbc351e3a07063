// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/usb_report_handlers.h"

#include "meter/frame_checks.h"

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

UsbReportOutcome HidExtendedData(Meter &meter, UsbReports &reports, std::uint8_t ReportID,
                                 const std::uint8_t *Data, std::uint16_t Size)
{
    GatheredReport gathered = gatherUsbReport(reports, meter.state.LastFrame, ReportID, Data, Size);
    UsbReportOutcome outcome{std::move(gathered.historyLine), std::nullopt};
    if (!gathered.frameComplete)
        return outcome;
    outcome.failure = checkLine({gathered.positionDigits, meter.state.LastFrame}, kUsbLine);
    if (!outcome.failure && !isWholeLine(meter.state.LastFrame, gathered.positionDigits))
        outcome.failure = "'" + meter.state.LastFrame + "' is not one whole line";
    if (!outcome.failure)
        outcome.failure = LcdDisplay53A(meter);
    return outcome;
}

} // namespace kx::meter

// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/usb_reports.h"

#include <algorithm>

namespace kx::meter {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
// Bytes of a segment frame, the longest frame any decoder reads.
constexpr std::size_t kFrameBytes = 14;

void appendHex(std::string &text, std::uint8_t byte)
{
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
}

} // namespace

std::string hexBytes(const std::uint8_t *data, std::size_t size)
{
    std::string text;
    text.reserve(3 * size);
    for (std::size_t i = 0; i < size; ++i) {
        appendHex(text, data[i]);
        text += ' ';
    }
    return text;
}

GatheredReport gatherUsbReport(UsbReports &reports, std::string &LastFrame, std::uint8_t ReportID,
                               const std::uint8_t *Data, std::uint16_t Size)
{
    GatheredReport result;
    // An empty report carries no count: it is not counted as idle but still ends an open frame
    // below.
    int count = 0;
    if (Size >= 1) {
        count = Data[0] & 0x0F;
        // Counted for every report; a data report then resets it, so only runs of idle reports
        // accumulate.
        ++reports.UsbIdleReports;
    }
    if (count >= 1 && count <= 9) {
        reports.UsbIdleReports = 0;
        result.historyLine = "R " + hexBytes(&ReportID, 1) + ' ' + hexBytes(Data, Size);
        // While lost, data reports still get their history line, but their bytes are skipped.
        if (reports.UsbFrameLost)
            return result;
        reports.UsbFrameOpen = true;
        // The count is capped by the bytes present: a count of 9 in a five-byte report takes four
        // bytes.
        const std::size_t carried = std::min<std::size_t>(count, Size - 1u);
        for (std::size_t i = 1; i <= carried && reports.UsbFrameHex.size() < 2 * kMaxUsbFrameBytes; ++i)
            appendHex(reports.UsbFrameHex, Data[i]);
        return result;
    }
    reports.UsbFrameLost = false;
    if (reports.UsbFrameOpen) {
        // At most 14 bytes: each byte's high digit goes to positionDigits and its low digit to
        // LastFrame, so byte 1A gives '1' and 'A'.
        const std::size_t bytes = std::min(reports.UsbFrameHex.size() / 2, kFrameBytes);
        LastFrame.clear();
        for (std::size_t i = 0; i < bytes; ++i) {
            result.positionDigits += reports.UsbFrameHex[2 * i];
            LastFrame += reports.UsbFrameHex[2 * i + 1];
        }
        result.frameComplete = true;
        reports.UsbFrameHex.clear();
    }
    reports.UsbFrameOpen = false;
    return result;
}

void dropUsbFrame(UsbReports &reports)
{
    reports.UsbFrameOpen = false;
    reports.UsbFrameHex.clear();
    reports.UsbFrameLost = true;
}

bool usbIdleAlarm(UsbReports &reports, std::int32_t threshold)
{
    if (reports.UsbIdleReports < threshold)
        return false;
    // Reset so that a meter which stays off raises the alarm again every THRESHOLD idle reports.
    reports.UsbIdleReports = 0;
    return true;
}

} // namespace kx::meter

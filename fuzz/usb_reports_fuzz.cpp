// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary sequences of USB adapter reports through the gathering and the build's decoders, as the
// reader hands them to the window. Input: the first byte picks the handler and the check boxes; then
// reports, each a length byte and that many bytes (report ID first); a length byte 0xFF stands for
// reports lost there instead.
#include "fuzz/fuzz_check.h"
#include "meter/headless_window.h"
#include "meter/startup.h"
#include "meter/usb_report_handlers.h"

using namespace kx::meter;

namespace {

using Handler = UsbReportResult (*)(Meter &, const FrameInputs &, UsbReports &, std::uint8_t, const std::uint8_t *,
                                    std::uint16_t);

#if defined(KX52B_BUILD_40K)
constexpr Handler kHandlers[] = {&HidSegmentData, &HidExtendedData};
#else
constexpr Handler kHandlers[] = {&HidSegmentData};
#endif

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t pick = data[0];
    const Handler handler = kHandlers[pick % std::size(kHandlers)];
    HeadlessWindow window;
    window.user.SetMaxB = pick & 0x40;
    window.user.SetMinB = pick & 0x80;
    Meter meter(buildProfileFlags());
    startProfile(meter);
    UsbReports reports;

    for (std::size_t at = 1; at < size;) {
        if (data[at] == 0xFF) {
            dropUsbFrame(reports);
            ++at;
            continue;
        }
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const std::uint8_t *report = data + at + 1;
        at += 1 + length;
        const std::uint8_t id = length ? report[0] : 0;
        const auto dataSize = static_cast<std::uint16_t>(length ? length - 1 : 0);
        const UsbReportResult result = handler(meter, window.user, reports, id, report + (length ? 1 : 0), dataSize);
        if (result.frame)
            (void)window.apply(*result.frame);
        const UsbReportOutcome &outcome = result.outcome;
        const int count = dataSize ? report[1] & 0x0F : 0;
        fuzzCheck(outcome.historyLine.has_value() == (count >= 1 && count <= 9));
        fuzzCheck(reports.UsbFrameOpen == (outcome.historyLine.has_value() && !reports.UsbFrameLost));
        fuzzCheck(reports.UsbFrameHex.size() % 2 == 0 && reports.UsbFrameHex.size() <= 2 * kMaxUsbFrameBytes);
        fuzzCheck(reports.UsbIdleReports >= 0);
    }
    return 0;
}

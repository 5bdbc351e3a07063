// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/decode_session.h"

#include "meter/integer_text.h"
#include "meter/usb_report_handlers.h"
#include "tools/decode/json_line.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace kx::tools {

// Members are built in header order (window_, meter_, started_, usbReports_, frameEnds_), so
// meter_ exists before startProfile reads it, and frameEnds_ captures this so every frame end of
// the receiver lands in frameEnded().
DecodeSession::DecodeSession(const DecodeOptions &options, LineSink sink)
    : sink_(std::move(sink)), meter_(options.flags), started_(meter::startProfile(meter_)),
      frameEnds_([this](const meter::FrameResult &result) { frameEnded(result); })
{
    // The window starts from the profile's limit texts, user limits symmetric about zero, and a
    // chart axis from minus to plus full scale: with a full scale of 4000 the axis spans -4000 to
    // 4000.
    window_.MinText = started_.limitTexts.MinText;
    window_.MaxText = started_.limitTexts.MaxText;
    window_.user.MaxLimit = meter::startLimit(meter_.state.FullScale);
    window_.user.MinLimit = -meter::startLimit(meter_.state.FullScale);
    window_.setChartLeftAxis(-meter_.state.FullScale, meter_.state.FullScale);
}

std::variant<std::unique_ptr<DecodeSession>, std::string> DecodeSession::create(const DecodeOptions &options,
                                                                               LineSink sink)
{
    // The constructor is private, so std::make_unique cannot reach it and the session is built
    // with new inside this member.
    std::unique_ptr<DecodeSession> session(new DecodeSession(options, std::move(sink)));
    if (!session->started_.receiver)
        return std::string("these profile flags bind no frame receiver");
    // Each entry ties an option's text to the user limit it overrides and the box that marks that
    // limit as set; the references point into the heap session, so they stay valid after return.
    const struct {
        const std::optional<std::string> &text;
        float &limit;
        bool &box;
    } limits[] = {
        {options.setmax, session->window_.user.MaxLimit, session->window_.user.SetMaxB},
        {options.setmin, session->window_.user.MinLimit, session->window_.user.SetMinB},
    };
    for (const auto &l : limits) {
        if (!l.text)
            continue;
        const std::optional<float> limit = meter::parseLimit(*l.text);
        // The first limit that does not parse ends creation with its message, and any limit
        // already applied is dropped along with the session.
        if (!limit)
            return meter::notIntegerMessage(*l.text);
        l.limit = *limit;
        l.box = true;
    }
    return session;
}

void DecodeSession::feed(const std::uint8_t *data, std::int32_t size)
{
    // Byte by byte, as the window takes them: a frame that fails or is refused never costs the
    // frames after it in the block.
    for (std::int32_t i = 0; i < size; ++i)
        started_.receiver(meter_, window_.user, frameEnds_, data + i, 1);
}

void DecodeSession::feedUsbReport(std::span<const std::uint8_t> report)
{
    // Lengths above 65535 are clamped, because the handler takes a 16-bit size; bytes past that
    // point are not passed on.
    const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(report.size(), UINT16_MAX));
    const meter::UsbReportResult result =
        meter::kUsbConnectHandler(meter_, window_.user, usbReports_, 0, report.data(), size);
    // Without a frame, the report only added to the bytes gathered in usbReports_.
    if (!result.frame)
        return;
    const meter::Failure failure = window_.apply(*result.frame);
    // Unlike frameEnded(), a frame here that did not decode prints no line, even when apply()
    // reported a failure.
    if (result.frame->decoded)
        print(result.frame->frame, failure);
}

void DecodeSession::frameEnded(const meter::FrameResult &result)
{
    const meter::Failure failure = window_.apply(result);
    // An undecoded frame that caused no failure prints nothing. With a failure, window_.frame is
    // reset after apply(), so the line reports no gauge, bar or chart value.
    if (!result.decoded) {
        if (!failure)
            return;
        // A frame its check refused: its line shows what the window still shows, and that
        // nothing went to gauge, bar or chart.
        window_.frame = {};
    }
    print(result.frame, failure);
}

void DecodeSession::print(std::string_view frame, const meter::Failure &error)
{
    // The failed flag is simply whether ERROR holds a message.
    sink_(jsonLine(std::string(frame), meter_, window_, error), error.has_value());
}

} // namespace kx::tools

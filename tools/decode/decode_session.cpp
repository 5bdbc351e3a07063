// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/decode_session.h"

#include "meter/integer_text.h"
#include "meter/usb_report_handlers.h"
#include "tools/decode/json_line.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace kx::tools {

DecodeSession::DecodeSession(const DecodeOptions &options, LineSink sink)
    : sink_(std::move(sink)), meter_(window_, options.flags), started_(meter::startProfile(meter_))
{
    window_.MinText = started_.limitTexts.MinText;
    window_.MaxText = started_.limitTexts.MaxText;
    window_.setChartLeftAxis(-meter_.state.FullScale, meter_.state.FullScale);
    window_.onFrameStart = [this] { frameStarted(); };
}

std::variant<std::unique_ptr<DecodeSession>, std::string> DecodeSession::create(const DecodeOptions &options,
                                                                               LineSink sink)
{
    std::unique_ptr<DecodeSession> session(new DecodeSession(options, std::move(sink)));
    if (!session->started_.receiver)
        return std::string("these profile flags bind no frame receiver");
    const struct {
        const std::optional<std::string> &text;
        float &limit;
        bool &box;
    } limits[] = {
        {options.setmax, session->meter_.state.MaxLimit, session->window_.SetMaxB},
        {options.setmin, session->meter_.state.MinLimit, session->window_.SetMinB},
    };
    for (const auto &l : limits) {
        if (!l.text)
            continue;
        const std::optional<float> limit = meter::parseLimit(*l.text);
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
    for (std::int32_t i = 0; i < size; ++i) {
        const meter::Failure failure = started_.receiver(meter_, data + i, 1);
        // A failure without a decoder run is a frame its check refused: its line shows what the
        // window still shows, and that nothing went to gauge, bar or chart.
        if (failure && !pending_) {
            window_.frame = {};
            pending_ = meter_.state.LastFrame;
        }
        if (pending_)
            print(failure);
    }
}

void DecodeSession::feedUsbReport(std::span<const std::uint8_t> report)
{
    const auto size = static_cast<std::uint16_t>(std::min<std::size_t>(report.size(), UINT16_MAX));
    const meter::UsbReportOutcome outcome = meter::kUsbConnectHandler(meter_, usbReports_, 0, report.data(), size);
    if (pending_)
        print(outcome.failure);
}

void DecodeSession::frameStarted()
{
    if (pending_)
        print(std::nullopt);
    pending_ = meter_.state.LastFrame;
}

void DecodeSession::print(const meter::Failure &error)
{
    sink_(jsonLine(*pending_, meter_, window_, error), error.has_value());
    pending_.reset();
}

} // namespace kx::tools

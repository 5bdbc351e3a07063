// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/failure.h"
#include "meter/lcd_model.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace kx::meter {

// What a frame takes from outside the data path, as values read when its bytes are handed over:
// the alarm limits in counts and whether their boxes are ticked, whether the chart draws its
// filled series, and whether it follows its newest page.
struct FrameInputs {
    float MaxLimit = 0;
    float MinLimit = 0;
    bool SetMaxB = false;
    bool SetMinB = false;
    bool BtFill = false;
    bool chartLive = true;
};

// The MIN/MAX captions beside the limit fields.
struct MinMaxCaptions {
    std::string_view MaxText;
    std::string_view MinText;
    std::string_view MaxTextU;
    std::string_view MinTextU;
};

// What one frame end does outside the data path, in the order it is to be done. A failure ends a
// frame where it happens: what came before stands, what comes after is left unset. The texts are
// views into the reading state, valid until the next frame.
struct FrameResult {
    // LastFrame as the frame left it.
    std::string_view frame;
    // A decoder ran: the link icon lights and the link watchdog starts counting again.
    bool decoded = false;
    // A line for the hidden frame memo `Memo1`, and a caption for the label `USBtxt`.
    std::optional<std::string_view> memoLine;
    std::optional<std::string_view> usbText;
    // The frequency mode switched: the gauge is set up again and the chart's value axis spans
    // plus and minus this.
    std::optional<double> frequencyAxis;
    // The alarm banner "OL !!" shown or hidden; shown, the default beep sounds first.
    std::optional<bool> alarm;
    // A new function or range: the chart shows this series (0 filled, 1 line) and starts afresh.
    std::optional<std::int32_t> newChartSeries;
    std::optional<MinMaxCaptions> minMax;
    // The LCD as the frame leaves it.
    LcdModel lcd;
    std::optional<std::int32_t> gauge;
    // The reading is offered to the log, which decides itself whether it records it.
    bool offeredToLog = false;
    std::optional<std::int32_t> bar;
    // The point added to both chart series; with followNewestPage the chart turns to its newest
    // page after the first.
    std::optional<double> chartPoint;
    bool followNewestPage = false;
    Failure failure;
};

// Takes each frame end's result, in order, while the bytes of a block are decoded.
using FrameSink = std::function<void(const FrameResult &)>;

} // namespace kx::meter

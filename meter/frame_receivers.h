// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/frame_checks.h"
#include "meter/meter.h"

#include <cstdint>

namespace kx::meter {

// Adds one byte's two hex digits to the frame accumulators; digits beyond kMaxFrameDigits are not
// kept.
void accumulateByte(ReadingState &state, std::uint8_t byte);

// Whether the carriage-return line in FrameDigits starts with the line feed's "A" and has the
// carriage return's "D" at position 11.
bool isCarriageReturnLine(const ReadingState &state);

// The bytes of the frame in the accumulators.
inline FrameBytes receivedBytes(const ReadingState &state) { return {state.FrameIndexDigits, state.FrameDigits}; }

// Empties the accumulators at a frame end, whether or not the frame passed its test.
void endFrame(ReadingState &state);

// A frame end that ran no decoder: LastFrame as it stands and the LCD as it was, with FAILURE when
// the frame was refused.
FrameResult undecodedFrame(const Meter &meter, Failure failure = std::nullopt);

// Runs ON_END for every frame end in the block and hands its result to SINK; a failed frame ends
// the block there.
template <typename IsFrameEnd, typename OnFrameEnd>
Failure receiveBlock(Meter &meter, const FrameSink &sink, const std::uint8_t *data, std::int32_t size,
                     IsFrameEnd isEnd, OnFrameEnd onEnd)
{
    for (std::int32_t i = 0; i < size; ++i) {
        accumulateByte(meter.state, data[i]);
        if (!isEnd(data[i]))
            continue;
        const FrameResult result = onEnd(meter);
        endFrame(meter.state);
        sink(result);
        if (result.failure)
            return result.failure;
    }
    return std::nullopt;
}

} // namespace kx::meter

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/failure.h"
#include "meter/frame_result.h"
#include "meter/lcd_model.h"
#include "meter/profile.h"
#include "meter/reading_state.h"

#include <cstdint>

namespace kx::meter {

// The data path of one main window: the reading state, the LCD it drives and the build's profile
// flags. What a frame does outside it is handed out as a FrameResult.
struct Meter {
    explicit Meter(ProfileFlags flags) : flags(flags) {}

    ReadingState state;
    LcdModel lcd;
    ProfileFlags flags;
};

// A frame receiver: takes a block of bytes from the serial line (nothing to do for size <= 0),
// runs its decoder for every well-formed frame and hands SINK the result of every frame end. A
// failed frame ends the block; its message is the result.
using ReceiveHandler = Failure (*)(Meter &meter, const FrameInputs &inputs, const FrameSink &sink,
                                   const std::uint8_t *data, std::int32_t size);

Failure H38BRData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size);
Failure H52BRData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size);
#if defined(KX52B_BUILD_40K)
Failure H53ARData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size);
#endif

// The receiver a profile binds, or nullptr for none.
ReceiveHandler receiveHandler(Receiver receiver);

// The decoders, run on LastFrame; the USB link runs them directly.
FrameResult LcdDisplay38B(Meter &meter, const FrameInputs &inputs);
FrameResult LcdDisplay52B(Meter &meter, const FrameInputs &inputs);
#if defined(KX52B_BUILD_40K)
FrameResult LcdDisplay53A(Meter &meter, const FrameInputs &inputs);
#endif

} // namespace kx::meter

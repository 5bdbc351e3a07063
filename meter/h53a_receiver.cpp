// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/frame_receivers.h"

namespace kx::meter {

// The five-digit meter's lines: the decoder gets the nine data digits with the end mark "DA".
Failure H53ARData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size)
{
    return receiveBlock(
        meter, sink, data, size, [](std::uint8_t byte) { return byte == 0x0D; },
        [&inputs](Meter &m) -> FrameResult {
            ReadingState &s = m.state;
            s.LastFrame.assign(s.FrameDigits, 1, 9);
            s.LastFrame += "DA";
            FrameResult result = undecodedFrame(m);
            if (isCarriageReturnLine(s)) {
                if (Failure refused = checkLine(receivedBytes(s), kSerialLine))
                    result.failure = std::move(refused);
                else
                    result = LcdDisplay53A(m, inputs);
            }
            // The label shows every line, decoded or not.
            result.usbText = s.LastFrame;
            return result;
        });
}

} // namespace kx::meter

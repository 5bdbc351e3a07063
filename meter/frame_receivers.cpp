// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/frame_receivers.h"

#include "meter/frame_text.h"

#include <string_view>

namespace kx::meter {

namespace {

// Upper-case digits, the letters that kSegmentPositions and FrameText::nibble expect.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// The high digits of a well-formed segment frame: each byte carries its position 1 to E.
constexpr std::string_view kSegmentPositions = "123456789ABCDE";
constexpr std::uint8_t kCarriageReturn = 0x0D;

} // namespace

// The high digit goes to FrameIndexDigits and the low one to FrameDigits; both grow together, so
// checking one size caps both. Example: 0x3A adds '3' and 'A'.
void accumulateByte(ReadingState &state, std::uint8_t byte)
{
    if (state.FrameDigits.size() >= kMaxFrameDigits)
        return;
    state.FrameIndexDigits += kHexDigits[byte >> 4];
    state.FrameDigits += kHexDigits[byte & 0x0F];
}

bool isCarriageReturnLine(const ReadingState &state)
{
    const FrameText digits(state.FrameDigits);
    // A line too short to reach position 11 reads 0 there, so it is never taken for a
    // carriage-return line.
    return digits.at(1) == 'A' && digits.at(11) == 'D';
}

void endFrame(ReadingState &state)
{
    state.FrameIndexDigits.clear();
    state.FrameDigits.clear();
}

FrameResult undecodedFrame(const Meter &meter, Failure failure)
{
    FrameResult result;
    // The LCD is copied as it stands and decoded stays false, so the window only sets whatever
    // text the result carries.
    result.frame = meter.state.LastFrame;
    result.lcd = meter.lcd;
    result.failure = std::move(failure);
    return result;
}

// A byte whose high digit is E ends the frame; it is decoded only when the high digits ran 1 to E
// in order, fourteen bytes each in place.
Failure H38BRData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size)
{
    return receiveBlock(
        meter, sink, data, size, [](std::uint8_t byte) { return (byte >> 4) == 0xE; },
        [&inputs](Meter &m) -> FrameResult {
            m.state.LastFrame = m.state.FrameDigits;
            // A frame of the wrong shape is passed over without a failure, so the block goes on
            // with the bytes after it.
            if (m.state.FrameIndexDigits != kSegmentPositions)
                return undecodedFrame(m);
            if (Failure refused = checkSegmentFrame(m.state.LastFrame))
                return undecodedFrame(m, std::move(refused));
            return LcdDisplay38B(m, inputs);
        });
}

Failure H52BRData(Meter &meter, const FrameInputs &inputs, const FrameSink &sink, const std::uint8_t *data,
                  std::int32_t size)
{
    // Every carriage return ends a line, whatever came before it in the accumulators.
    return receiveBlock(
        meter, sink, data, size, [](std::uint8_t byte) { return byte == kCarriageReturn; },
        [&inputs](Meter &m) -> FrameResult {
            m.state.LastFrame = m.state.FrameDigits;
            // A line without the line feed and carriage-return marks in place is passed over
            // without a failure.
            if (!isCarriageReturnLine(m.state))
                return undecodedFrame(m);
            if (Failure refused = checkLine(receivedBytes(m.state), kSerialLine))
                return undecodedFrame(m, std::move(refused));
            return LcdDisplay52B(m, inputs);
        });
}

// None and any value the switch does not list give nullptr; H53ARData is listed only in a build
// with KX52B_BUILD_40K defined.
ReceiveHandler receiveHandler(Receiver receiver)
{
    switch (receiver) {
    case Receiver::None:
        return nullptr;
    case Receiver::H38BRData:
        return &H38BRData;
    case Receiver::H52BRData:
        return &H52BRData;
#if defined(KX52B_BUILD_40K)
    case Receiver::H53ARData:
        return &H53ARData;
#endif
    }
    return nullptr;
}

} // namespace kx::meter

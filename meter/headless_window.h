// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/frame_memo.h"
#include "meter/frame_result.h"

#include <functional>
#include <optional>
#include <string>

namespace kx::meter {

// The window of the data path without a screen: gives the frames what the user set, applies what
// each frame does, keeps what the window would show and records what the last decoded frame
// handed to gauge, bar, log and chart. The headless decoder, the benchmarks and the tests run the
// data path through it.
class HeadlessWindow {
public:
    // What one decoded frame handed out; cleared as the next one is applied.
    struct FrameCalls {
        std::optional<std::int32_t> gauge;
        std::optional<std::int32_t> bar;
        std::optional<double> chart;
        std::optional<std::int32_t> showSeries;
        bool reset = false;
        bool logged = false;
        int beeps = 0;
        int gaugeSetups = 0;
    };

    HeadlessWindow();

    // Called as each decoded frame is applied, before it is recorded.
    std::function<void()> onFrameStart;

    // What the user set: limits, check boxes, and whether the chart (of one page without a screen)
    // follows it. Each frame takes it as it stands.
    FrameInputs user;
    // A table error the log reports for every reading, when set.
    std::optional<std::string> logFailure;

    // What the window shows.
    bool oltextVisible = false;
    std::string MaxText, MinText, MaxTextU, MinTextU;
    std::string USBtxt;
    std::string Bt10;
    double axisMinimum = 0;
    double axisMaximum = 0;
    FrameMemo Memo1;

    std::int64_t decoderRuns = 0;
    FrameCalls frame;

    // Does what RESULT says as the window would; a log that fails ends the frame there, and its
    // failure is the answer, else the frame's own.
    Failure apply(const FrameResult &result);
    void setChartLeftAxis(double minimum, double maximum);
};

} // namespace kx::meter

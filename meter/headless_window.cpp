// SPDX-License-Identifier: GPL-3.0-or-later
#include "meter/headless_window.h"

namespace kx::meter {

HeadlessWindow::HeadlessWindow()
{
    // Reserving up front lets apply assign captions up to this length without reallocating.
    for (std::string *text : {&MaxText, &MinText, &MaxTextU, &MinTextU, &Bt10})
        text->reserve(32);
    USBtxt.reserve(64);
}

Failure HeadlessWindow::apply(const FrameResult &result)
{
    // The label text is set even for frames no decoder ran on, as H53ARData hands one for every
    // line.
    if (result.usbText)
        USBtxt.assign(*result.usbText);
    // An undecoded frame leaves frame, decoderRuns and the shown captions untouched and only
    // passes its failure on.
    if (!result.decoded)
        return result.failure;
    if (onFrameStart)
        onFrameStart();
    ++decoderRuns;
    // Cleared here, so frame describes only the last decoded frame.
    frame = {};
    if (result.memoLine)
        Memo1.append(*result.memoLine);
    if (result.frequencyAxis) {
        ++frame.gaugeSetups;
        setChartLeftAxis(-*result.frequencyAxis, *result.frequencyAxis);
    }
    if (result.alarm) {
        // A beep is counted only when the banner is shown, not when it is hidden.
        frame.beeps += *result.alarm ? 1 : 0;
        oltextVisible = *result.alarm;
    }
    if (result.newChartSeries) {
        frame.showSeries = result.newChartSeries;
        frame.reset = true;
    }
    if (const std::optional<MinMaxCaptions> &m = result.minMax) {
        MaxText.assign(m->MaxText);
        MinText.assign(m->MinText);
        MaxTextU.assign(m->MaxTextU);
        MinTextU.assign(m->MinTextU);
    }
    frame.gauge = result.gauge;
    if (result.offeredToLog) {
        // A log failure returns before bar and chart are recorded, so both stay empty for that
        // frame.
        if (logFailure)
            return logFailure;
        frame.logged = true;
    }
    frame.bar = result.bar;
    frame.chart = result.chartPoint;
    // Bt10 becomes "1" only when a point is added with following on; otherwise it keeps its last
    // value.
    if (result.chartPoint && result.followNewestPage)
        Bt10.assign("1");
    return result.failure;
}

void HeadlessWindow::setChartLeftAxis(double minimum, double maximum)
{
    axisMinimum = minimum;
    axisMaximum = maximum;
}

} // namespace kx::meter

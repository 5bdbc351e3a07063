// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bench/window/window_figures.h"

#include <QString>

namespace kx::app {
class TFCOMM;
}

namespace kx::bench {

// The window reading a meter on the simulator's pty for SECONDS a stream, at the streams of its
// build, beside this build's headless decoder reading the same stream from a second simulator in
// the same run: the CPU of each from /proc as a share of a core, the window's share as a multiple
// of the decoder's, and the paint events a frame, in all and for each part of the window. The
// window shows its figures the way a desktop does only on a real display (QT_QPA_PLATFORM=xcb).
// ONLY names one stream to measure alone (for a profiler); empty: all of them.
void meterStreamFigures(Figures &figures, app::TFCOMM &window, int seconds, const QString &only = {});

} // namespace kx::bench

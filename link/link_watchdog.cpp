// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/link_watchdog.h"

namespace kx::link {

// The count restarts at 0 after reaching 2, so ticks return true every third call.
bool linkWatchdogTick(std::int32_t &LinkIdleTicks)
{
    if (LinkIdleTicks == 2) {
        LinkIdleTicks = 0;
        return true;
    }
    ++LinkIdleTicks;
    return false;
}

} // namespace kx::link

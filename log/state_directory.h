// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace kx::log {

// Where the programs keep what must outlive a run: "$XDG_STATE_HOME/kx52b", or
// "~/.local/state/kx52b" where that is not set.
QString stateDirectory();

} // namespace kx::log

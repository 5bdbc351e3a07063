// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <string>

namespace kx::link {

// Who holds the device with the given file system and inode (a stat of it) by a flock: "NAME (pid
// N)" from /proc/locks and the holder's /proc/PID/comm, or "another program" when the lock's owner
// cannot be seen (another user's, another pid namespace's) or the device is held otherwise.
std::string portHolder(dev_t device, ino_t inode);

} // namespace kx::link

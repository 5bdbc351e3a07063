// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/port_holder.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace kx::link {

std::string portHolder(dev_t device, ino_t inode)
{
    // A line of /proc/locks: "1: FLOCK  ADVISORY  WRITE 2847 00:1b:3 0 EOF", the file as its file
    // system's major and minor number in hex and its inode; a waiting lock carries "->" after the
    // number.
    std::ostringstream file;
    file << std::hex;
    file.width(2);
    file.fill('0');
    file << major(device) << ':';
    file.width(2);
    file << minor(device) << ':' << std::dec << inode;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, where;
        fields >> number >> kind;
        if (kind == "->")
            continue;
        fields >> mode >> access >> pid >> where;
        if (kind != "FLOCK" || where != file.str() || pid.empty() || pid == "0")
            continue;
        std::string name;
        std::getline(std::ifstream("/proc/" + pid + "/comm"), name);
        if (!name.empty())
            return name + " (pid " + pid + ")";
    }
    return "another program";
}

} // namespace kx::link

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "meter/profile.h"
#include "tools/decode/decode_session.h"
#include "tools/decode/line_output.h"

#include <optional>
#include <string>
#include <variant>

namespace kx::tools {

extern const char *const kPortUsage;

// Live decoding from a serial port: --port NAME (a COM name or a device path), ended by
// --frames N (decoded frames printed) or --seconds S.
struct PortOptions {
    std::string port;
    int frames = 0;
    int seconds = 0;
};

// Takes the port options out of argv (argc shrinks) so the rest parses as before; the message says
// what is wrong with them.
std::variant<PortOptions, std::string> takePortOptions(int &argc, char **argv);

// Reads the port for a decode session, until its lines are full (--frames), its time is up
// (--seconds) or the port goes away.
class PortInput {
public:
    explicit PortInput(const PortOptions &options) : options_(options) {}

    bool wanted() const { return !options_.port.empty(); }
    const std::string &port() const { return options_.port; }

    // Reads through the serial driver at the profile's speed, each block into the session as the
    // window's receiver would get it, until the run ends. The message says why it failed.
    std::optional<std::string> run(DecodeSession &session, meter::ProfileFlags flags, LineOutput &output);

private:
    PortOptions options_;
};

} // namespace kx::tools

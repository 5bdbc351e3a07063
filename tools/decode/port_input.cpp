// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/decode/port_input.h"

#include "link/port_session.h"
#include "meter/integer_text.h"

#include <string_view>

namespace kx::tools {

const char *const kPortUsage =
    "With --port NAME [--frames N] [--seconds S] it reads the meter live from serial port NAME\n"
    "(COM1 to COM4, see KX52B_COM1..KX52B_COM4, or a device path) at the build's speed, until N\n"
    "frames are printed or S seconds have passed.\n";

// Compacts argv in place: arguments that are not port options move down, in order, from index 1;
// argc becomes their count, and argv[argc] is set to null. For example, "prog --port COM1 --hex f"
// leaves "prog --hex f" with argc 3.
std::variant<PortOptions, std::string> takePortOptions(int &argc, char **argv)
{
    PortOptions options;
    bool limits = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg != "--port" && arg != "--frames" && arg != "--seconds") {
            argv[kept++] = argv[i];
            continue;
        }
        if (i + 1 >= argc)
            return std::string(arg) + " needs a value";
        const std::string value = argv[++i];
        if (arg == "--port") {
            if (value.empty())
                return std::string("--port needs a port name");
            options.port = value;
            continue;
        }
        const std::optional<std::int32_t> number = meter::parseInteger(value);
        if (!number)
            return meter::notIntegerMessage(value);
        // Only positive limits are accepted, so the default 0 in PortOptions stands for no limit.
        if (*number <= 0)
            return std::string(arg) + " must be at least 1";
        (arg == "--frames" ? options.frames : options.seconds) = *number;
        limits = true;
    }
    argc = kept;
    argv[argc] = nullptr;
    // Checked after the loop, so --frames may come before --port.
    if (limits && options.port.empty())
        return std::string("--frames and --seconds go with --port");
    return options;
}

// Chooses 19200 baud when the evaluated profile asks for it, else 2400. Each received block is fed
// to the session and the output is flushed at once. The driver polls finished, which stops the run
// once the output is full. The session and output are captured by reference, so they must outlive
// the run.
std::optional<std::string> PortInput::run(DecodeSession &session, meter::ProfileFlags flags, LineOutput &output)
{
    link::PortSession port;
    port.portName = options_.port;
    port.speed = meter::evaluateProfile(flags).speed19200 ? link::TComPortBaudRate::br19200
                                                          : link::TComPortBaudRate::br2400;
    port.receiver = [&](link::TSerialPortDriver *, const char *data, std::int32_t size) {
        session.feed(reinterpret_cast<const std::uint8_t *>(data), size);
        output.flush();
    };
    port.finished = [&] { return output.full(); };
    port.seconds = options_.seconds;
    return link::runPortSession(port);
}

} // namespace kx::tools

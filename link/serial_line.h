// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/serial_settings.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kx::link {

// One open serial device on Linux termios. Only I/O lives here; the driver above decides when to
// open, apply, read and close. Move-only; the descriptor is closed with the object.
class SerialLine {
public:
    SerialLine() = default;
    ~SerialLine();
    SerialLine(SerialLine &&other) noexcept;
    SerialLine &operator=(SerialLine &&other) noexcept;
    SerialLine(const SerialLine &) = delete;
    SerialLine &operator=(const SerialLine &) = delete;

    // Opens a terminal device for reading and writing, held exclusively by a flock on it: it keeps
    // out every program that locks ports so (another copy of this one, a second driver in this
    // process), and the kernel drops it with the process however that ends. (The terminal's own
    // exclusive mode, TIOCEXCL, is not used: it outlives a killed holder on a pseudo-terminal, and
    // only root could clear it.) Returns the reason on failure (the line stays closed): the
    // system's error text, or for a port held by another "in use by NAME (pid N)" or "in use by
    // another program"; an empty text on success.
    std::string open(const std::string &devicePath);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // The open descriptor, to be told when bytes arrive; -1 while closed.
    int fd() const { return m_fd; }

    // Raw binary line with the given format, reads that return at once, DTR as asked and RTS off
    // unless RTS/CTS drives it. A terminal that refuses an item (a pty has no modem lines) keeps
    // its old value; that is not an error.
    void apply(const LineSettings &settings);

    // Drops what waits in the chosen directions.
    void purge(bool input, bool output);

    struct ReadResult {
        std::int32_t count = 0; // bytes placed in the buffer, 0 when nothing has arrived
        std::string lostReason; // non-empty: the device is gone (unplugged, hung up); close it
        bool passingFault = false; // the read failed for a moment: read again later
    };
    ReadResult read(char *buffer, std::int32_t size);

private:
    int m_fd = -1;
};

// The control-mode bits (termios c_cflag) for the settings' character size, parity, stop bits and
// RTS/CTS flow control, without the bit rate. A pty forces 8 bits without parity whatever it is
// told, so this is how those items can be seen without a UART.
std::uint32_t lineControlFlags(const LineSettings &settings);

// The output bit rate a terminal is set to, read through the arbitrary-rate interface so that
// rates without a termios constant read back as well; none if fd is no terminal.
std::optional<std::uint32_t> terminalBitRate(int fd);

} // namespace kx::link

// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_connection.h"

#include "link/com_port_map.h"

#include <array>
#include <string_view>

namespace kx::link {

namespace {

// Remedies for the failures a user can fix, keyed by the system's text.
struct Remedy {
    std::string_view reason;
    std::string_view advice;
};
constexpr std::array<Remedy, 3> kRemedies{{
    {"Permission denied",
     "Your user may not open serial ports: add it to the \"dialout\" group (sudo adduser $USER dialout), "
     "then log out and in again."},
    {"in use by ", "Let go of the port there (or close that program), then press \"COM Connect\" again."},
    {"No such file or directory", "The device is not there: check that the cable is plugged in."},
}};

} // namespace

SerialConnection::SerialConnection(SerialPortHandle &port)
    : m_port(port)
{
    // The handle starts on the view's default port, so the chosen port shown and the handle agree
    // before any selection is made; without this the handle keeps whatever port it chose itself.
    m_port.selectPort(m_view.port);
}

void SerialConnection::selectPort(TComPortNumber port)
{
    m_view.port = port;
    // The view changes even though the handle may ignore the choice while a port is open; the
    // controls disable port choice while connected, so the two stay in step.
    m_port.selectPort(port);
}

void SerialConnection::selectNextPort()
{
    // Steps by the enum's integer value and wraps past the last port: value 3 + 1 = 4, and 4 % 4 =
    // 0, which is COM1.
    selectPort(static_cast<TComPortNumber>((static_cast<int>(m_view.port) + 1) % 4));
}

std::optional<std::string> SerialConnection::connect()
{
    // On failure the view is left untouched, so the controls stay closed and only the message
    // reports the failure.
    if (!m_port.open())
        return openFailureMessage(portDescription(), m_port.failureText());
    m_view.connected = true;
    m_view.stopChecked = false;
    return std::nullopt;
}

void SerialConnection::disconnect()
{
    m_port.close();
    m_view.connected = false;
    m_view.stopChecked = true;
}

std::string SerialConnection::connectionLost()
{
    // The handle has already closed the port by now; disconnect() still runs so the view returns
    // to closed with STOP checked, as after a user disconnect.
    std::string message = portDescription() + " went away: " + m_port.failureText()
                          + ". Press \"COM Connect\" again once the meter's cable is back.";
    disconnect();
    return message;
}

std::string SerialConnection::portDescription() const
{
    const std::string device = m_port.devicePath();
    const std::string name = comPortName(m_view.port);
    // For example, COM1 mapped to /dev/ttyUSB0 gives "COM1 (/dev/ttyUSB0)".
    return device.empty() ? name : name + " (" + device + ")";
}

std::string openFailureMessage(const std::string &port, const std::string &reason)
{
    std::string message = "Cannot open " + port + ": " + reason + ".";
    // Each table entry whose text occurs anywhere in the reason adds its advice. For example,
    // "Permission denied" gives "Cannot open COM1 (/dev/ttyS0): Permission denied." followed by
    // the dialout advice.
    for (const Remedy &remedy : kRemedies)
        if (reason.find(remedy.reason) != std::string::npos)
            message.append(" ").append(remedy.advice);
    return message;
}

} // namespace kx::link

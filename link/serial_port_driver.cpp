// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/serial_port_driver.h"

#include "link/com_port_map.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

namespace kx::link {

TSerialPortDriver::TSerialPortDriver(QObject *owner) : QObject(owner), m_buffer(2048)
{
    m_pollTimer.setParent(this);
    QObject::connect(&m_pollTimer, &QTimer::timeout, this, &TSerialPortDriver::PollTick);
}

TSerialPortDriver::~TSerialPortDriver() { Disconnect(); }

bool TSerialPortDriver::Connect()
{
    if (IsConnected())
        return true;
    const std::string path = DevicePath();
    if (path.empty()) {
        m_lastErrorText = "no serial device found for " + comPortName(m_port) + " (set KX52B_"
                          + comPortName(m_port) + " to a device path)";
        return false;
    }
    if (std::string error = m_line.open(path); !error.empty()) {
        m_lastErrorText = std::move(error);
        return false;
    }
    m_openDevice = path;
    m_lastErrorText.clear();
    ApplySettings();
    m_bytesArrived = std::make_unique<QSocketNotifier>(m_line.fd(), QSocketNotifier::Read);
    m_bytesArrived->setEnabled(false);
    QObject::connect(m_bytesArrived.get(), &QSocketNotifier::activated, this, [this] {
        // Bytes after a silence are read at once, and the port is polled again from then on.
        m_bytesArrived->setEnabled(false);
        StartPolling();
        PollTick();
    });
    StartPolling();
    return true;
}

void TSerialPortDriver::Disconnect()
{
    if (!IsConnected())
        return;
    m_pollTimer.stop();
    m_bytesArrived.reset();
    m_line.close();
    m_openDevice.clear();
}

void TSerialPortDriver::ApplySettings()
{
    if (!IsConnected())
        return;
    m_line.apply(m_settings);
    PurgeBuffers(true, true);
    // Queue sizes would be requested here; Linux terminals have fixed queues.
}

void TSerialPortDriver::PurgeBuffers(bool Input, bool Output) { m_line.purge(Input, Output); }

void TSerialPortDriver::PollTick()
{
    // A receiver that ran a nested event loop would let the timer poll again while the buffer is
    // still being read; the bytes wait in the port for the next tick instead.
    if (!IsConnected() || m_insidePoll)
        return;
    const QScopedValueRollback<bool> polling(m_insidePoll, true);
    const SerialLine::ReadResult result =
        m_line.read(m_buffer.data(), static_cast<std::int32_t>(m_buffer.size()));
    if (!result.lostReason.empty()) {
        // An unplugged adapter reports the same failure on every read: close instead of polling on.
        m_lastErrorText = result.lostReason;
        Disconnect();
        if (OnConnectionLost)
            OnConnectionLost(this);
        return;
    }
    if (result.count == 0) {
        // A fault that may pass is read again at the next tick: a port it leaves readable would
        // wake the driver at once, again and again.
        if (!result.passingFault)
            WaitForBytes();
        return;
    }
    if (OnReceiveData)
        OnReceiveData(this, m_buffer.data(), result.count);
}

void TSerialPortDriver::WaitForBytes()
{
    m_pollTimer.stop();
    m_bytesArrived->setEnabled(true);
}

std::string TSerialPortDriver::PortName() const
{
    return m_device.empty() ? comPortName(m_port) : m_device;
}

std::string TSerialPortDriver::DevicePath() const
{
    if (IsConnected())
        return m_openDevice;
    return m_device.empty() ? comPortDevicePath(m_port) : m_device;
}

void TSerialPortDriver::SetComPort(TComPortNumber Value)
{
    if (!IsConnected())
        m_port = Value;
}

void TSerialPortDriver::SetComPortDevice(std::string Value)
{
    if (!IsConnected())
        m_device = std::move(Value);
}

void TSerialPortDriver::StoreLineSetting(auto LineSettings::*Item, auto Value)
{
    m_settings.*Item = Value;
    ApplySettings();
}

void TSerialPortDriver::SetComPortSpeed(TComPortBaudRate Value) { StoreLineSetting(&LineSettings::speed, Value); }
void TSerialPortDriver::SetComPortDataBits(TComPortDataBits Value) { StoreLineSetting(&LineSettings::dataBits, Value); }
void TSerialPortDriver::SetComPortStopBits(TComPortStopBits Value) { StoreLineSetting(&LineSettings::stopBits, Value); }
void TSerialPortDriver::SetComPortParity(TComPortParity Value) { StoreLineSetting(&LineSettings::parity, Value); }
void TSerialPortDriver::SetComPortHwHandshaking(TComPortHwHandshaking Value)
{
    StoreLineSetting(&LineSettings::hwHandshaking, Value);
}
void TSerialPortDriver::SetComPortSwHandshaking(TComPortSwHandshaking Value)
{
    StoreLineSetting(&LineSettings::swHandshaking, Value);
}

void TSerialPortDriver::SetComPortInBufSize(std::uint16_t Value)
{
    if (IsConnected())
        return;
    m_buffer = std::vector<char>(Value);
}

void TSerialPortDriver::SetComPortPollingDelay(std::uint16_t Value)
{
    if (Value == m_pollingDelay)
        return;
    m_pollingDelay = Value;
    // Waiting for bytes, the new period starts with them.
    if (IsConnected() && m_pollTimer.isActive())
        StartPolling();
}

void TSerialPortDriver::StartPolling()
{
    // A zero period would make the timer fire on every pass of the event loop and spin the CPU.
    m_pollTimer.start(std::max<int>(m_pollingDelay, 1));
}

void SelectPort(TSerialPortDriver &Driver, std::string_view Name)
{
    if (const auto port = comPortFromName(Name)) {
        Driver.SetComPortDevice({});
        Driver.SetComPort(*port);
    } else {
        Driver.SetComPortDevice(std::string(Name));
    }
}

} // namespace kx::link

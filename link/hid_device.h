// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/hid_events.h"
#include "link/hid_feature_sender.h"
#include "link/hid_platform.h"
#include "link/hid_report_descriptor.h"
#include "link/unique_fd.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx::link {

class THidDeviceReadThread;

// A device that cannot be opened or identified, or a second controller.
class EControllerError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One HID device interface: identity, channels, handlers and reader. Created and owned by the
// controller; the program claims it, uses it and hands it back with THidDeviceController::Release.
// Everything here runs on the user-interface thread.
class THidDevice {
public:
    // Opens the device (read and write if allowed, otherwise only to identify it) and reads its
    // attributes. Throws EControllerError "device cannot be opened" or "device cannot be identified".
    THidDevice(std::shared_ptr<HidPlatform> platform, THidPnPInfo info);
    ~THidDevice();
    THidDevice(const THidDevice &) = delete;
    THidDevice &operator=(const THidDevice &) = delete;

    const THidPnPInfo &PnPInfo() const { return m_info; }
    std::uint16_t VendorID() const { return m_attributes.VendorID; }
    std::uint16_t ProductID() const { return m_attributes.ProductID; }
    std::uint16_t VersionNumber() const { return m_attributes.VersionNumber; }

    // Read from the device on first request while it is accessible, kept once found. A serial
    // number equal to the device's language list is taken for none.
    std::string ProductName();
    std::string SerialNumber();

    bool Present() const { return m_present; }
    bool Claimed() const { return m_claimed; }
    bool Enumerating() const { return m_enumerating; }
    // Whether the last opening got read and write access; when not, the system's error code for
    // the refusal (EACCES without the udev rule), else 0.
    bool ReadWriteAccess() const { return m_readWriteAccess; }
    int AccessError() const { return m_readWriteError; }
    // Bytes of one input report including the report-ID byte, from the report descriptor; 0 while
    // the descriptor cannot be read.
    std::size_t InputReportLength();

    // Wait slice of the reader in ms; values outside 10 to 10000 are ignored.
    std::int32_t SleepTime() const { return m_readerSleepTime; }
    void SetSleepTime(std::int32_t Value);

    // Sends one feature report, first byte the report ID, through SENDER's worker on a channel of
    // its own; DONE gets 0 when the device took it, else the error (EPERM while not claimed,
    // ENODEV once gone, ETIMEDOUT past the sender's bound).
    void SendFeatureReport(std::vector<std::uint8_t> Report, HidFeatureSender &Sender, HidFeatureSender::Done Done);

    // Installing a handler starts the reader when the device is claimed, present and writable;
    // removing it stops the reader.
    const THidDataEvent &DataHandler() const { return m_onData; }
    void SetDataHandler(THidDataEvent Handler);
    const THidDataErrorEvent &DataErrorHandler() const { return m_onDataError; }
    void SetDataErrorHandler(THidDataErrorEvent Handler) { m_onDataError = std::move(Handler); }
    const THidDataLostEvent &DataLostHandler() const { return m_onDataLost; }
    void SetDataLostHandler(THidDataLostEvent Handler) { m_onDataLost = std::move(Handler); }
    const THidPlugEvent &UnplugHandler() const { return m_onUnplug; }
    void SetUnplugHandler(THidPlugEvent Handler) { m_onUnplug = std::move(Handler); }

    // Whether a reader runs for this device (or ended on its own, its node gone, until the data
    // handler is removed).
    bool Reading() const { return m_reader != nullptr; }

private:
    friend class THidDeviceController;

    bool Accessible() const { return m_present && (m_claimed || m_enumerating); }
    // The main channel, opened if needed (read and write, else identify only); -1 if it cannot be.
    int MainChannel();
    void CloseChannels() { m_main.reset(); }
    void StartReader();
    void StopReader();
    // The device is gone: channels closed, reader stopped, unplug handler run once.
    void Unplug();

    std::shared_ptr<HidPlatform> m_platform;
    THidPnPInfo m_info;
    HidAttributes m_attributes;
    std::string m_product;
    std::string m_serial;
    bool m_present = true;
    bool m_claimed = false;
    bool m_enumerating = false;
    bool m_readWriteAccess = false;
    int m_readWriteError = 0;
    std::optional<HidInputReports> m_inputReports;
    std::int32_t m_readerSleepTime = 100;
    THidDataEvent m_onData;
    THidDataErrorEvent m_onDataError;
    THidDataLostEvent m_onDataLost;
    THidPlugEvent m_onUnplug;
    UniqueFd m_main;
    std::shared_ptr<THidDeviceReadThread> m_reader;
};

} // namespace kx::link

// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/hid_device.h"

#include "link/hid_read_thread.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cerrno>

namespace kx::link {

namespace {

// A string as the device's string buffer holds it: the units, then zeros.
using StringBuffer = std::array<char16_t, kMaxHidStringUnits + 1>;

// Converts the first `size` UTF-16 units to UTF-8 by way of QString.
std::string utf8(const char16_t *units, std::size_t size)
{
    return QString::fromUtf16(units, static_cast<qsizetype>(size)).toStdString();
}

// Units of the language list that count: up to the last unit that is not the buffer's filler 0xFFFF,
// that unit included unless it is the terminating 0.
std::size_t languageListLength(const StringBuffer &languages)
{
    // Scans from the end for the last unit that is not 0xFFFF. For example, a list {0x0409} is
    // copied with a 0 after it, so index 1 is 0 and the result is 1. With no list at all, every
    // unit is filler and the result is 0.
    for (std::size_t i = languages.size(); i-- > 0;) {
        if (languages[i] != 0xFFFF)
            return languages[i] != 0 ? i + 1 : i;
    }
    return 0;
}

} // namespace

// Opens the main channel, reads the attributes and then calls CloseChannels. Throws
// EControllerError when the device cannot be opened or gives no attributes.
THidDevice::THidDevice(std::shared_ptr<HidPlatform> platform, THidPnPInfo info)
    : m_platform(std::move(platform)), m_info(std::move(info))
{
    const int channel = MainChannel();
    if (channel < 0)
        throw EControllerError("device cannot be opened");
    const std::optional<HidAttributes> attributes = m_platform->attributes(channel);
    if (!attributes)
        throw EControllerError("device cannot be identified");
    m_attributes = *attributes;
    CloseChannels();
}

// The reader's delivery callbacks capture `this`, so the reader must be stopped before the object
// goes away.
THidDevice::~THidDevice() { StopReader(); }

// Opens lazily. Read-write access is tried first, and whether it worked is remembered because
// StartReader needs it. Otherwise identify-only access is tried. Callers treat a negative result
// as no channel.
int THidDevice::MainChannel()
{
    if (!m_main.valid()) {
        m_main = m_platform->open(m_info.DevicePath, HidAccess::ReadWrite);
        m_readWriteAccess = m_main.valid();
        // errno is taken at once, before the fallback open can overwrite it.
        m_readWriteError = m_readWriteAccess ? 0 : errno;
        if (!m_main.valid())
            m_main = m_platform->open(m_info.DevicePath, HidAccess::Identify);
    }
    return m_main.get();
}

std::string THidDevice::ProductName()
{
    // An empty name is queried again on each call. Only the first kMaxHidStringUnits units are
    // kept.
    if (m_product.empty() && Accessible()) {
        const int channel = MainChannel();
        if (channel >= 0) {
            if (const std::optional<std::u16string> name = m_platform->string(channel, HidString::Product))
                m_product = utf8(name->data(), std::min(name->size(), kMaxHidStringUnits));
        }
        CloseChannels();
    }
    return m_product;
}

std::string THidDevice::SerialNumber()
{
    if (m_serial.empty() && Accessible()) {
        const int channel = MainChannel();
        if (channel >= 0) {
            // Zero-filled, so at most kMaxHidStringUnits units are copied and a terminating 0
            // always remains. The find() below stops at the first 0.
            StringBuffer serial{};
            if (const std::optional<std::u16string> text = m_platform->string(channel, HidString::Serial))
                std::copy_n(text->begin(), std::min(text->size(), kMaxHidStringUnits), serial.begin());
            StringBuffer languages;
            // The 0xFFFF filler lets languageListLength tell unwritten units from the list and its
            // terminating 0.
            languages.fill(0xFFFF);
            if (const std::optional<std::u16string> list = m_platform->string(channel, HidString::Languages)) {
                const std::size_t size = std::min(list->size(), kMaxHidStringUnits);
                std::copy_n(list->begin(), size, languages.begin());
                languages[size] = 0;
            }
            // A device that answers with its language list for a serial number has none.
            const std::size_t n = languageListLength(languages);
            // Only the first n units are compared. With list {0x0409}, n is 1, and a serial that
            // begins with 0x0409 is dropped.
            if (!std::equal(serial.begin(), serial.begin() + static_cast<std::ptrdiff_t>(n), languages.begin()))
                m_serial = utf8(serial.data(), static_cast<std::size_t>(std::find(serial.begin(), serial.end(), 0) - serial.begin()));
        }
        CloseChannels();
    }
    return m_serial;
}

std::size_t THidDevice::InputReportLength()
{
    // The parsed descriptor is cached. When it cannot be read, the result is 0.
    if (!m_inputReports && Accessible()) {
        const int channel = MainChannel();
        if (channel >= 0) {
            if (const std::optional<std::vector<std::uint8_t>> descriptor = m_platform->reportDescriptor(channel))
                m_inputReports = parseReportDescriptor(*descriptor);
        }
        CloseChannels();
    }
    return m_inputReports ? m_inputReports->InputReportLength : 0;
}

// Values outside 10 to 10000 are ignored. The value is copied into the reader's channel when the
// reader starts, so it applies only to readers started later.
void THidDevice::SetSleepTime(std::int32_t Value)
{
    if (Value >= 10 && Value <= 10000)
        m_readerSleepTime = Value;
}

// Each report opens its own read-write channel, separate from the main one. When the device is not
// accessible, the sender gets an empty channel and errno says why.
void THidDevice::SendFeatureReport(std::vector<std::uint8_t> Report, HidFeatureSender &Sender,
                                   HidFeatureSender::Done Done)
{
    UniqueFd channel;
    if (Accessible())
        channel = m_platform->open(m_info.DevicePath, HidAccess::ReadWrite);
    else
        errno = m_present ? EPERM : ENODEV;
    Sender.send(m_platform, std::move(channel), std::move(Report), std::move(Done));
}

// With an empty handler, the reader is stopped and StartReader then returns at once. A new handler
// reaches a running reader, because delivery reads m_onData on every report.
void THidDevice::SetDataHandler(THidDataEvent Handler)
{
    if (!Handler)
        StopReader();
    m_onData = std::move(Handler);
    StartReader();
}

void THidDevice::StartReader()
{
    // The reader starts only with a handler, a device that is present and claimed, read-write
    // access, and no reader already running.
    if (!m_onData || !m_present || !m_claimed || !m_readWriteAccess || m_reader)
        return;
    // Loads the report sizes. When they cannot be read, a default HidInputReports is used.
    InputReportLength();
    THidDeviceReadThread::Channel channel{m_platform, m_info.DevicePath, m_inputReports.value_or(HidInputReports{}),
                                          m_readerSleepTime};
    // The handlers are copied for the call: a handler may replace itself while it runs.
    THidDeviceReadThread::Delivery delivery{
        [this](std::uint8_t ReportID, const std::uint8_t *Data, std::uint16_t Size) {
            if (const THidDataEvent handler = m_onData)
                handler(this, ReportID, Data, Size);
        },
        [this](std::uint32_t Error) {
            if (const THidDataErrorEvent handler = m_onDataError)
                handler(this, Error);
        },
        [this](std::uint32_t Lost) {
            if (const THidDataLostEvent handler = m_onDataLost)
                handler(this, Lost);
        }};
    m_reader = THidDeviceReadThread::Start(std::move(channel), std::move(delivery));
}

void THidDevice::StopReader()
{
    // Taken out first, so that a handler run while it stops sees no reader.
    if (const std::shared_ptr<THidDeviceReadThread> reader = std::move(m_reader))
        reader->Stop();
}

// The device is marked absent before the reader stops, so StartReader cannot start a reader again.
// The handler is exchanged out, so it runs at most once.
void THidDevice::Unplug()
{
    CloseChannels();
    m_present = false;
    StopReader();
    if (const THidPlugEvent handler = std::exchange(m_onUnplug, {}))
        handler(this);
}

} // namespace kx::link

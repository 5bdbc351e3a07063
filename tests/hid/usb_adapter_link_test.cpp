// SPDX-License-Identifier: GPL-3.0-or-later
// The window's USB adapter link with real widgets, offscreen, on the test platform's devices and
// the five-digit build's headless data path.
#include "link/hid_read_thread.h"
#include "link/usb_adapter_link.h"
#include "meter/usb_report_handlers.h"
#include "tests/hid/hid_rig.h"
#include "tests/meter/meter_rig.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace kx::link::test {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;

// The bytes the link is expected to send as its feature report on each "USB Connect"; the history
// shows them as the hex line "00 60 09 00 00 03 00 00 00 00 ".
const Bytes kFeatureReport{0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
// A report whose low count digit is zero: it carries no meter bytes, so the gathering counts it as
// idle and closes any open frame.
const Bytes kIdle{0xF0, 0, 0, 0, 0, 0, 0, 0};
// Passed to the link as its idle threshold: the idle test sends 19 idle reports and expects "USB
// Connect" to stay down, and the 20th raises it.
constexpr std::int32_t kIdleThreshold = 20;
// Passed to the link as the time a feature report may take: the 900 ms delay in the settings test
// is past it and ends as a time-out, while a refusal fails at once.
constexpr std::chrono::milliseconds kFeatureReportBound{300};
const Bytes kLine{0x31, 0x32, 0x33, 0x34, 0x35, 0x32, 0x31, 0x30, 0x31, 0x0D, 0x0A}; // 12.345
const std::string kGoneMessage = "The USB interface cable was removed: the meter is no longer read. Plug it in "
                                 "again and press \"USB Connect\".";

// Builds a test device with the given instance, product string and optional serial number; every
// other property keeps the platform's test default.
TestHidDevice device(std::string id, std::optional<std::u16string> product, std::optional<std::u16string> serial = {})
{
    // The instance ID is what the platform's plug, unplug, readChannels and featureReports calls
    // take to find this device again.
    TestHidDevice d = adapter(std::move(id));
    d.product = std::move(product);
    d.serial = std::move(serial);
    return d;
}

// The adapter's reports carrying BYTES, seven at most in each, padded to eight data bytes.
std::vector<Bytes> dataReports(const Bytes &bytes)
{
    // An empty input gives no reports at all.
    std::vector<Bytes> reports;
    // For the 11-byte kLine this yields two reports: one carrying 7 bytes with first byte 0xF7,
    // then one carrying 4 bytes with first byte 0xF4.
    for (std::size_t at = 0; at < bytes.size(); at += 7) {
        const std::size_t n = std::min<std::size_t>(7, bytes.size() - at);
        // The low digit of the first byte holds the count of meter bytes that follow; 0xF0 | n
        // keeps the high digit at F.
        Bytes report{static_cast<std::uint8_t>(0xF0 | n)};
        report.insert(report.end(), bytes.begin() + at, bytes.begin() + at + n);
        // A report is never longer than 1 + 7 bytes, so this only pads, with zeros; the 0xF4
        // report gets three zero bytes, as the history line "R 00  F4 30 31 0D 0A 00 00 00 "
        // shows.
        report.resize(8);
        reports.push_back(report);
    }
    return reports;
}

// Joins a HidRig, a headless meter data path and real widgets parented to an offscreen window; the
// link under test is built last, from all of them.
struct LinkRig {
    // Devices in PLUGGED are present before the controller starts, so the link sees them in its
    // first list rather than as arrivals.
    explicit LinkRig(const std::vector<TestHidDevice> &plugged)
    {
        // Plugging before start() means these devices raise no arrival lines in the history.
        for (const TestHidDevice &d : plugged)
            hid.platform->plug(d);
        hid.start();
        // The hooks send decoded data into data_, and messages and frame failures into vectors the
        // tests read back.
        UsbAdapterHooks hooks;
        hooks.segmentData = [this](meter::UsbReports &r, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
            // The segment decoder, used for reports read through the Read button.
            return applied(meter::HidSegmentData(data_.meter, data_.window.user, r, id, data, size));
        };
        hooks.connectData = [this](meter::UsbReports &r, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
            // The extended decoder, used while "USB Connect" reads; it is the one that reports
            // lines cut short.
            return applied(meter::HidExtendedData(data_.meter, data_.window.user, r, id, data, size));
        };
        hooks.messages = [this](const QString &text) { messages.push_back(text.toStdString()); };
        hooks.frameFailure = [this](const std::string &failure) { failures.push_back(failure); };
        hooks.idleThreshold = kIdleThreshold;
        hooks.featureReportBound = kFeatureReportBound;
        // The link takes the widgets, the controller and the hooks; it needs hid.start() to have
        // run, since ctl() dereferences the controller.
        link.emplace(widgets, hid.ctl(), hooks);
    }
    // Resetting first tears the link down while messages, failures and received are still alive;
    // they are declared after link, so default member destruction would destroy them before it.
    ~LinkRig() { link.reset(); }

    // The frame a report completed, applied to the headless window as the window would.
    meter::UsbReportOutcome applied(meter::UsbReportResult result)
    {
        // Only a report that completes a frame carries one; the window's apply result is not
        // needed here.
        if (result.frame)
            (void)data_.window.apply(*result.frame);
        // The outcome (history line, failure) is what the link itself acts on.
        return std::move(result.outcome);
    }

    Lines entries(QListWidget *list) const
    {
        Lines lines;
        for (int row = 0; row < list->count(); ++row)
            lines.push_back(list->item(row)->text().toStdString());
        return lines;
    }
    // The device list box entries in their shown order.
    Lines devices() const { return entries(widgets.DevListBox); }
    Lines history() const { return entries(widgets.HistoryListBox); }
    // Returns -1 when nothing is selected: a list can have a current row with no selected item, so
    // currentRow() alone is not enough.
    int selectedDevice() const
    {
        const QListWidgetItem *item = widgets.DevListBox->currentItem();
        return item && item->isSelected() ? widgets.DevListBox->currentRow() : -1;
    }
    // Sends REPORTS from the device and waits until the link has handled them all.
    void send(const std::string &id, const std::vector<Bytes> &reports)
    {
        // Waits for the reader to hold the device open, or the reports sent next would reach no
        // one.
        ASSERT_TRUE(QTest::qWaitFor([&] { return hid.platform->readChannels(id) == 1; }));
        // Needs countReports() on this rig beforehand; otherwise received never grows and the wait
        // below fails.
        received = 0;
        for (const Bytes &report : reports)
            hid.platform->sendReport(id, report);
        // An ASSERT in a void helper only ends this helper; the calling test goes on with a
        // recorded failure.
        ASSERT_TRUE(QTest::qWaitFor([&] { return received == reports.size(); }));
    }

    // Owns the platform and the controller the link is built on.
    HidRig hid;
    // The headless meter and window the hooks apply decoded frames to; tests read its DisplayText,
    // LastFrame and decoderRuns.
    meter::test::Rig data_;
    // Parent of every widget below, so it deletes them; it stays hidden offscreen.
    QWidget window;
    // Two list boxes, five buttons and a label, each created with window as parent so it is
    // deleted with it.
    UsbAdapterWidgets widgets{new QListWidget(&window), new QListWidget(&window), new QPushButton(&window),
                              new QPushButton(&window), new QPushButton(&window), new QPushButton(&window),
                              new QPushButton(&window), new QLabel(&window)};
    // Optional so it can be built after the widgets and hooks and reset in the destructor before
    // other members go.
    std::optional<UsbAdapterLink> link;
    Lines messages;
    Lines failures;
    // Raised by the handler wrapper from countReports, after the link's own handler has run.
    std::size_t received = 0;
};

// Counts the reports the link's handler takes, to wait for them.
void countReports(LinkRig &rig)
{
    // Needs a current device, so it is called after a click that opens one.
    THidDevice *device = rig.link->CurrentDevice();
    // The handler the link installed; it is kept and called first, so the link still sees every
    // report.
    const THidDataEvent handler = device->DataHandler();
    // The count is raised only after the link's handler returns, so when send() sees the full
    // count every report has been handled.
    device->SetDataHandler([&rig, handler](THidDevice *d, std::uint8_t id, const std::uint8_t *data, std::uint16_t size) {
        handler(d, id, data, size);
        ++rig.received;
    });
}

TEST(UsbAdapterLink, StartUpListsAndClaimsEveryDeviceAndSelectsTheAdapter)
{
    struct Case {
        std::vector<TestHidDevice> devices;
        Lines entries;
        int selected;
    };
    // A device with no product string is listed by its vendor and product IDs, taken from these
    // attributes.
    TestHidDevice unnamed = device("u", std::nullopt);
    unnamed.attributes = {0x046D, 0xC077, 0x0100};
    // With two plain adapters the second is expected selected; a lone adapter with a serial number
    // is listed but not selected, nor is anything with no devices.
    const std::vector<Case> cases{
        {{device("m", u"USB Optical Mouse"), device("a", u"USB to Serial"), unnamed},
         {"USB Optical Mouse", "USB to Serial", "Device VID=046D PID=C077"}, 1},
        {{device("a", u"USB to Serial"), device("b", u"USB to Serial"), device("s", u"USB to Serial", u"S1")},
         {"USB to Serial", "USB to Serial", "USB to Serial (Serial=S1)"}, 1},
        {{device("s", u"USB to Serial", u"S1")}, {"USB to Serial (Serial=S1)"}, -1},
        {{}, {}, -1},
    };
    for (const Case &c : cases) {
        LinkRig rig(c.devices);
        EXPECT_EQ(rig.devices(), c.entries);
        EXPECT_EQ(rig.selectedDevice(), c.selected);
        // Every listed device is expected claimed by the link, not only the adapter.
        for (std::int32_t i = 0; i < rig.hid.ctl().Count(); ++i)
            EXPECT_TRUE(rig.hid.ctl().Devices(i)->Claimed());
        // The tooltip follows the selection: it names the adapter only when one is selected.
        EXPECT_EQ(rig.widgets.USBCon->toolTip().toStdString(),
                  c.selected >= 0 ? "Reads USB to Serial" : "No \"USB to Serial\" adapter is present");
    }
}

TEST(UsbAdapterLink, ControlsCarryTheirNamesAndCaptions)
{
    // No devices are needed: names and captions are set when the link is built.
    LinkRig rig({});
    const std::vector<std::pair<QWidget *, const char *>> named{
        {rig.widgets.USBCon, "USBCon"}, {rig.widgets.ReadBtn, "ReadBtn"}, {rig.widgets.SetFeature, "SetFeature"},
        {rig.widgets.ClearBtn, "ClearBtn"}, {rig.widgets.InfoBtn, "InfoBtn"}, {rig.widgets.DevListBox, "DevListBox"},
        {rig.widgets.HistoryListBox, "HistoryListBox"}, {rig.widgets.USBtxt, "USBtxt"}};
    for (const auto &[widget, name] : named) {
        EXPECT_EQ(widget->objectName().toStdString(), name);
        // Every control also needs a non-empty accessible name.
        EXPECT_FALSE(widget->accessibleName().isEmpty()) << name;
    }
    EXPECT_EQ(rig.widgets.USBCon->text().toStdString(), "USB Connect");
    EXPECT_TRUE(rig.widgets.USBCon->isCheckable());
    // The label starts with this text before anything has been read.
    EXPECT_EQ(rig.widgets.USBtxt->text().toStdString(), "6001");
}

TEST(UsbAdapterLink, UsbConnectConfiguresTheAdapterAndDecodesItsFrames)
{
    // The adapter is second in the list, so the current device must be index 1, not the first
    // device.
    LinkRig rig({device("m", u"USB Optical Mouse"), device("a", u"USB to Serial")});
    rig.widgets.USBCon->click();
    ASSERT_TRUE(rig.widgets.USBCon->isChecked());
    EXPECT_EQ(rig.link->CurrentDevice(), rig.hid.ctl().Devices(1));
    // The settings go out on a worker, so the feature report is waited for, not expected right
    // after the click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.hid.platform->featureReports("a").empty(); }));
    EXPECT_EQ(rig.hid.platform->featureReports("a"), std::vector<Bytes>{kFeatureReport});
    EXPECT_EQ(rig.history(), Lines{"00 60 09 00 00 03 00 00 00 00 "});
    // Installed after the click, when the link has a current device to wrap.
    countReports(rig);

    // A part of a line (the reader came in mid-line) is refused alone, undecoded; the next line
    // decodes.
    std::vector<Bytes> reports = dataReports({0x38, 0x39, 0x0D, 0x0A});
    // The idle report ends the partial line's frame, which fails alone and is not joined to the
    // whole line that follows.
    reports.push_back(kIdle);
    for (const Bytes &report : dataReports({0x31, 0x32, 0x33, 0x34, 0x35, 0x32, 0x31, 0x30, 0x31, 0x0D, 0x0A}))
        reports.push_back(report);
    // The second idle report ends the whole line's frame, the only one decoded.
    reports.push_back(kIdle);
    rig.send("a", reports);
    // Exactly one failure, for the partial line; the whole line decodes cleanly.
    EXPECT_EQ(rig.failures, Lines{"a line cut short"});
    EXPECT_EQ(rig.data_.meter.state.DisplayText, "12.345");
    EXPECT_EQ(rig.data_.window.decoderRuns, 1);
    // The last report carried 4 bytes (F4), padded with zeros; its history line is the last one.
    EXPECT_EQ(rig.history().back(), "R 00  F4 30 31 0D 0A 00 00 00 ");
    // The history keeps its newest line current.
    EXPECT_EQ(rig.widgets.HistoryListBox->currentRow(), rig.widgets.HistoryListBox->count() - 1);

    // Raising the button stops the reading at once; sending the settings again happens on the
    // worker, hence the wait.
    rig.widgets.USBCon->click();
    EXPECT_FALSE(rig.hid.ctl().Devices(1)->Reading());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.hid.platform->featureReports("a").size() == 2; }))
        << "raising it configures the adapter again" << testing::PrintToString(rig.history());
    // Neither the partial line nor the stop raises a message box.
    EXPECT_TRUE(rig.messages.empty());
}

TEST(UsbAdapterLink, ReadDecodesSegmentFramesAndShowsThem)
{
    LinkRig rig({device("a", u"USB to Serial")});
    // The Read button starts reading without sending a feature report.
    rig.widgets.ReadBtn->click();
    ASSERT_TRUE(rig.hid.ctl().Devices(0)->Reading());
    countReports(rig);
    // 14 bytes become two full reports of 7; the frame decodes at the idle report that follows.
    std::vector<Bytes> reports =
        dataReports({0x16, 0x28, 0x35, 0x4D, 0x5B, 0x61, 0x7F, 0x82, 0x97, 0xA0, 0xB0, 0xC0, 0xD4, 0xE0});
    reports.push_back(kIdle);
    rig.send("a", reports);
    EXPECT_EQ(rig.data_.window.USBtxt, "685DB1F2700040");
    EXPECT_EQ(rig.data_.meter.state.DisplayText, "-1.234");
    // A second click stops the reading.
    rig.widgets.ReadBtn->click();
    EXPECT_FALSE(rig.hid.ctl().Devices(0)->Reading());
}

TEST(UsbAdapterLink, IdleAdapterStopsReadingAtTheThreshold)
{
    LinkRig rig({device("a", u"USB to Serial")});
    rig.widgets.USBCon->click();
    countReports(rig);
    // 19 idle reports: one short of the threshold, so the check below leaves the button down.
    rig.send("a", std::vector<Bytes>(kIdleThreshold - 1, kIdle));
    rig.link->UsbIdleCheck();
    EXPECT_TRUE(rig.widgets.USBCon->isChecked());
    // The 20th idle report reaches the threshold.
    rig.send("a", {kIdle});
    rig.link->UsbIdleCheck();
    EXPECT_FALSE(rig.widgets.USBCon->isChecked());
    EXPECT_FALSE(rig.hid.ctl().Devices(0)->Reading());
    // The message is waited for, since it may arrive after the check returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.messages.empty(); }));
    EXPECT_EQ(rig.messages, Lines{"USB interface cable is securely connected, please check if the meter is ready."});
    // Raising the alarm sets the idle count back to zero.
    EXPECT_EQ(rig.link->Reports().UsbIdleReports, 0);
}

TEST(UsbAdapterLink, NoAdapterOrNoAccessRaisesUsbConnectAndSaysWhy)
{
    {
        // Only a mouse is present, so the click finds no adapter and the button springs back up.
        LinkRig none({device("m", u"USB Optical Mouse")});
        none.widgets.USBCon->click();
        EXPECT_FALSE(none.widgets.USBCon->isChecked());
        EXPECT_EQ(none.messages, Lines{"USB interface cable is not securely connected, please check and re-try."});
    }

    TestHidDevice locked = device("a", u"USB to Serial");
    // A device the user cannot open for writing.
    locked.writable = false;
    LinkRig rig({locked});
    rig.widgets.USBCon->click();
    EXPECT_FALSE(rig.widgets.USBCon->isChecked());
    ASSERT_EQ(rig.messages.size(), 1u);
    // The message names the error and the udev rules file to install.
    EXPECT_NE(rig.messages[0].find("Permission denied"), std::string::npos) << rig.messages[0];
    EXPECT_NE(rig.messages[0].find("70-kx52b-usb-serial.rules"), std::string::npos) << rig.messages[0];
    // Info repeats the access problem for the selected device in its own wording.
    rig.widgets.InfoBtn->click();
    ASSERT_EQ(rig.messages.size(), 2u);
    EXPECT_NE(rig.messages[1].find("Read and write: no (Permission denied): install the udev rule 70-kx52b-usb-serial.rules"),
              std::string::npos) << rig.messages[1];
}

TEST(UsbAdapterLink, InfoDescribesTheSelectedDevice)
{
    // Values the device() helper does not set, such as the path, IDs and input report size, come
    // from the platform's test defaults.
    LinkRig rig({device("a", u"USB to Serial", u"S1")});
    // Info describes the selected row, so a row is selected first.
    rig.widgets.DevListBox->setCurrentRow(0);
    rig.widgets.InfoBtn->click();
    EXPECT_EQ(rig.messages, Lines{"Path: /dev/test-hidraw0\n"
                                  "Vendor ID: 1A86, product ID: E008, version: 0110\n"
                                  "Product: USB to Serial\n"
                                  "Serial number: S1\n"
                                  "Input report: 9 bytes\n"
                                  "Read and write: yes"});
}

TEST(UsbAdapterLink, PlugRebuildsTheListAndSelectsTheAdapter)
{
    LinkRig rig({device("m", u"USB Optical Mouse")});
    // Plugged after start, so it arrives through the controller's event and is announced.
    rig.hid.platform->plug(device("a", u"USB to Serial"));
    // The list is rebuilt asynchronously, hence the wait for two entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.devices().size() == 2; }));
    EXPECT_EQ(rig.history(), Lines{"Arrival of USB to Serial"});
    EXPECT_EQ(rig.selectedDevice(), 1);
}

// Another device coming or going while "USB Connect" reads: the adapter is read on without a
// gap, not configured again, and the history says so once.
TEST(UsbAdapterLink, OtherDevicesComingAndGoingLeaveTheAdapterRead)
{
    LinkRig rig({device("m", u"USB Optical Mouse"), device("a", u"USB to Serial")});
    rig.widgets.USBCon->click();
    // Kept to check that the same device object is still read after each change.
    THidDevice *adapter = rig.link->ConnectedDevice();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.hid.platform->featureReports("a").size() == 1; }));
    // The channel count must stay at 1 through every step: the adapter is never reopened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.hid.platform->readChannels("a") == 1; }));
    countReports(rig);
    std::vector<Bytes> reports = dataReports(kLine);
    reports.push_back(kIdle);

    struct Step {
        std::function<void()> change;
        Lines devices;
        std::string line;
    };
    // Each step changes another device and gives the list and the first history line expected
    // after it.
    const std::vector<Step> steps{
        {[&] { rig.hid.platform->plug(device("k", u"USB Keyboard")); },
         {"USB Optical Mouse", "USB to Serial", "USB Keyboard"}, "Arrival of USB Keyboard"},
        {[&] { rig.hid.platform->unplug("m"); }, {"USB to Serial", "USB Keyboard"}, "Removal of USB Optical Mouse"},
    };
    for (const Step &step : steps) {
        // Only lines added by this step are compared.
        const int before = rig.widgets.HistoryListBox->count();
        step.change();
        ASSERT_TRUE(QTest::qWaitFor([&] { return rig.devices() == step.devices; })) << step.line;
        const Lines lines = rig.history();
        EXPECT_EQ(Lines(lines.begin() + before, lines.end()),
                  (Lines{step.line, "Devices changed; still reading USB to Serial"}));
        EXPECT_TRUE(rig.widgets.USBCon->isChecked());
        EXPECT_EQ(rig.link->ConnectedDevice(), adapter) << "the same device, read on";
        // The selection is kept on the adapter even as rows move.
        EXPECT_EQ(rig.devices()[static_cast<std::size_t>(rig.selectedDevice())], "USB to Serial");
        EXPECT_EQ(rig.hid.platform->readChannels("a"), 1) << "the same channel, never closed";

        const int decoded = rig.data_.window.decoderRuns;
        // A whole line must still decode after the change, proving the reading was not
        // interrupted.
        rig.send("a", reports);
        EXPECT_EQ(rig.data_.window.decoderRuns, decoded + 1) << "still read after: " << step.line;
    }
    // One feature report in all: a change of other devices never sends the settings again.
    EXPECT_EQ(rig.hid.platform->featureReports("a").size(), 1u) << "no new plug, no new settings";
    EXPECT_TRUE(rig.messages.empty());

    rig.widgets.USBCon->click();
    // The button still stops the reading after the changes.
    EXPECT_EQ(rig.hid.platform->readChannels("a"), 0) << "raising it still stops the reading";
}

// The adapter pulled out while "USB Connect" reads it, with the udev daemon's events and without
// them: the button rises, the history says why, one box tells the user, and one press of "USB
// Connect" reads the cable plugged back in.
TEST(UsbAdapterLink, TheAdapterGoneRaisesUsbConnectAndOnePressReadsItWhenBack)
{
    // Run once with the platform announcing plug changes and once without, where only a failed
    // read shows the removal.
    for (const bool events : {true, false}) {
        LinkRig rig({device("m", u"USB Optical Mouse"), device("a", u"USB to Serial")});
        // Lets the construction's plug notices be handled before announcements are turned off, so
        // they do not count as events of the run.
        rig.hid.settle(); // the notices of the plugging above
        // Turning off announcements leaves the reader's failure as the only sign of the removal.
        rig.hid.platform->setAnnouncesChanges(events);
        rig.widgets.USBCon->click();
        // The settings go out on a worker: pulled before they are taken is another failure.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return rig.hid.platform->readChannels("a") == 1 && rig.hid.platform->featureReports("a").size() == 1;
        }));
        // The adapter is pulled while its channel is open and its settings are taken.
        rig.hid.platform->unplug("a");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.widgets.USBCon->isChecked(); })) << events;
        // Waits past the reader's retry pause so any further lines or messages would have arrived
        // before the counts below.
        QTest::qWait(THidDeviceReadThread::kRetryPauseMs + 200);

        const Lines lines = rig.history();
        const auto count = [&](const std::string &line) { return std::count(lines.begin(), lines.end(), line); };
        EXPECT_EQ(count("Reading stopped: USB to Serial was removed"), 1) << events;
        // A removal line appears only when the platform announces changes.
        EXPECT_EQ(count("Removal of USB to Serial"), events ? 1 : 0);
        // A read error line may or may not appear, depending on whether the reader saw the failure
        // before the removal was handled, but never twice.
        EXPECT_LE(count("READ ERROR: No such device (13)"), 1);
        // Exactly one message box, even with both the removal and the read failure.
        EXPECT_EQ(rig.messages, Lines{kGoneMessage}) << events;
        EXPECT_EQ(rig.link->ConnectedDevice(), nullptr);

        // A new instance ID, so the channel and feature-report checks below see the new device,
        // not the old one.
        rig.hid.platform->plug(device("a2", u"USB to Serial"));
        // Without announcements the list cannot change before the click; the press itself must
        // find the new adapter.
        if (events) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return rig.devices().size() == 2; }));
        }
        rig.widgets.USBCon->click();
        EXPECT_TRUE(rig.widgets.USBCon->isChecked()) << events;
        // The list after the press holds the new adapter in the place of the old one.
        EXPECT_EQ(rig.devices(), (Lines{"USB Optical Mouse", "USB to Serial"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.hid.platform->readChannels("a2") == 1; })) << events;
        EXPECT_TRUE(QTest::qWaitFor([&] { return rig.hid.platform->featureReports("a2").size() == 1; }));
        // No new message: the reconnect succeeded.
        EXPECT_EQ(rig.messages.size(), 1u);
    }
}

// Reports lost beyond the reader's queue: said once in the history and the frame line; the line
// they cut is dropped and its rest not joined to anything; the next whole line decodes.
TEST(UsbAdapterLink, LostReportsAreSaidOnceAndTheLineTheyCutIsDropped)
{
    LinkRig rig({device("a", u"USB to Serial")});
    rig.widgets.USBCon->click();
    countReports(rig);
    // The first 4 bytes of kLine: a line begun but not finished.
    const Bytes head(kLine.begin(), kLine.begin() + 4);
    const Bytes otherLinesTail{0x39, 0x38, 0x37, 0x36, 0x35, 0x31, 0x30, 0x0D, 0x0A};
    rig.send("a", dataReports(head));
    THidDevice *adapter = rig.link->ConnectedDevice();
    // Calls the link's lost-data handler directly, as the reader would after dropping 37 reports.
    adapter->DataLostHandler()(adapter, 37);
    // The tail of a different line; joined to the head it would form a line of wrong content, so
    // it must be dropped, not decoded.
    std::vector<Bytes> after = dataReports(otherLinesTail);
    after.push_back(kIdle);
    for (const Bytes &report : dataReports(kLine))
        after.push_back(report);
    after.push_back(kIdle);
    rig.send("a", after);

    const std::string lost = "37 USB reports lost while the window was busy";
    const Lines lines = rig.history();
    // The loss is written to the history once.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), lost), 1);
    EXPECT_EQ(rig.failures, Lines{lost}) << "nothing else failed: no part was decoded";
    // Only the whole line after the second idle report decodes.
    EXPECT_EQ(rig.data_.window.decoderRuns, 1);
    EXPECT_EQ(rig.data_.meter.state.DisplayText, "12.345");
}

// A feature report the adapter refuses, or holds past the bound: one history line, "USB Connect"
// rises and the user is told; the window's thread never waits for it.
TEST(UsbAdapterLink, AnAdapterThatDoesNotTakeItsSettingsEndsTheReading)
{
    // Each case sets how the adapter answers the feature report and the history line and reason it
    // should give.
    struct Case {
        bool accepts;
        std::chrono::milliseconds delay;
        std::string line, reason;
    };
    // The first adapter refuses at once; the second takes its settings only after 900 ms, past the
    // 300 ms bound.
    const std::vector<Case> cases{
        {false, std::chrono::milliseconds(0), "SETFEATURE ERROR: Broken pipe (20)", "Broken pipe"},
        {true, std::chrono::milliseconds(900), "SETFEATURE ERROR: Connection timed out (6E)", "Connection timed out"},
    };
    for (const Case &c : cases) {
        TestHidDevice adapter = device("a", u"USB to Serial");
        adapter.acceptsFeatures = c.accepts;
        adapter.featureDelay = c.delay;
        LinkRig rig({adapter});
        rig.widgets.USBCon->click();
        // Checked right after the click: the button is down before the adapter's answer arrives.
        EXPECT_TRUE(rig.widgets.USBCon->isChecked()) << "the click does not wait for the adapter's answer";
        // The worker's failure arrives later, so the message is waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.messages.empty(); })) << c.line;
        EXPECT_FALSE(rig.widgets.USBCon->isChecked());
        EXPECT_FALSE(rig.hid.ctl().Devices(0)->Reading());
        // The history holds the sent report and one error line, with no data lines.
        EXPECT_EQ(rig.history(), (Lines{"00 60 09 00 00 03 00 00 00 00 ", c.line}));
        EXPECT_EQ(rig.messages, Lines{"The USB interface cable did not take its settings (" + c.reason +
                                      "): the meter is not read. Plug it in again and press \"USB Connect\"."});
    }
}

TEST(UsbAdapterLink, HistoryKeepsTheLatestLinesUntilCleared)
{
    LinkRig rig({device("a", u"USB to Serial")});
    // Each click sends the feature report and adds history lines; 1005 clicks add more than the
    // history keeps.
    for (int i = 0; i < 1005; ++i)
        rig.widgets.SetFeature->click();
    // The history is capped at 1000 lines, keeping the newest.
    EXPECT_EQ(rig.widgets.HistoryListBox->count(), 1000);
    // The last kept line stays current.
    EXPECT_EQ(rig.widgets.HistoryListBox->currentRow(), 999);
    // Clearing empties the history.
    rig.widgets.ClearBtn->click();
    EXPECT_EQ(rig.widgets.HistoryListBox->count(), 0);
}

} // namespace
} // namespace kx::link::test

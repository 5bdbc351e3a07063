// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/exclusive_toggle_group.h"
#include "link/serial_connection_controls.h"
#include "link/serial_port_driver.h"
#include "tests/link/pty.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace kx::link {
namespace {

// The port controls as the window places them, over a real driver whose COM1 is a pty.
class PortControls : public ::testing::Test {
protected:
    // KX52B_COM1 maps COM1 to the pty's slave side, so a connect opens a real terminal device.
    // KX52B_COM2 names a path that does not exist, which the missing-port test relies on. Both are
    // set before the controls are built.
    void SetUp() override
    {
        // An ASSERT in SetUp ends the test before any case runs, so no case runs without a pty to
        // open.
        ASSERT_FALSE(pty.slavePath().empty());
        qputenv("KX52B_COM1", QByteArray::fromStdString(pty.slavePath()));
        qputenv("KX52B_COM2", "/dev/kx52b-no-such-port");
        // Four panel buttons, one per port. The start-up test shows that only the button of the
        // selected port is visible.
        for (int i = 0; i < 4; ++i)
            widgets.BtCOM[std::size_t(i)] = new QPushButton(&window);
        widgets.BTCon = new QPushButton(&window);
        widgets.BtDiscon = new QPushButton(&window);
        widgets.COMCon = new QPushButton(&window);
        // Grouping the two connect toggles makes pressing one raise the other, which the last
        // toggle test checks.
        group.add(widgets.COMCon);
        group.add(usbCon);
        // The callback collects every user-facing message, so tests can count them as well as read
        // them.
        controls = std::make_unique<SerialConnectionControls>(
            widgets, driver, [this](const QString &text) { messages << text; }, &window);
        window.show();
    }
    void TearDown() override
    {
        // The variables are cleared so that later suites in the same process do not inherit this
        // fixture's device mapping.
        qunsetenv("KX52B_COM1");
        qunsetenv("KX52B_COM2");
    }

    // Menu actions are looked up by object name among the window's descendants, for example
    // "COM11", "START1" or "STOP1".
    QAction *item(const char *name) { return window.findChild<QAction *>(QString::fromLatin1(name)); }
    // isVisibleTo is used because it answers relative to the window, so it reflects only the
    // controls' own hide and show calls.
    bool shown(QWidget *w) { return w->isVisibleTo(&window); }
    // Events are pumped in slices of up to 20 ms until the condition holds or 2000 ms pass. A
    // timeout returns silently, so the caller's EXPECT reports the failure.
    void waitFor(const std::function<bool()> &done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // The pty is declared first so that its slave path exists by the time SetUp reads it.
    test::Pty pty;
    QWidget window;
    TSerialPortDriver driver;
    SerialConnectionWidgets widgets;
    ExclusiveToggleGroup group;
    // This button is created with the fixture, before SetUp adds it to the group.
    QPushButton *usbCon = new QPushButton(&window);
    std::unique_ptr<SerialConnectionControls> controls;
    QStringList messages;
};

// Before any connect, STOP is disabled and the panel shows only COM1's button with Connect.
TEST_F(PortControls, StartAsTheWindowOpens)
{
    EXPECT_TRUE(item("COM11")->isChecked());
    EXPECT_FALSE(item("STOP1")->isEnabled());
    EXPECT_TRUE(shown(widgets.BtCOM[0]));
    EXPECT_FALSE(shown(widgets.BtCOM[1]));
    EXPECT_TRUE(shown(widgets.BTCon));
    EXPECT_FALSE(shown(widgets.BtDiscon));
    EXPECT_EQ(widgets.COMCon->text(), "COM Connect");
    EXPECT_EQ(driver.ComPort(), TComPortNumber::pnCOM1);
}

// Panel clicks cycle through the ports, so COM4's button wraps round to COM1 and swaps which
// button is visible.
TEST_F(PortControls, ThePanelCOM4SelectsPort1)
{
    item("COM41")->trigger();
    ASSERT_TRUE(shown(widgets.BtCOM[3]));
    widgets.BtCOM[3]->click();
    EXPECT_TRUE(item("COM11")->isChecked());
    EXPECT_TRUE(shown(widgets.BtCOM[0]));
    EXPECT_FALSE(shown(widgets.BtCOM[3]));
    EXPECT_EQ(driver.ComPort(), TComPortNumber::pnCOM1);
}

// A connect from the menu leaves the toggle raised. The first press of the toggle then only checks
// it, and the second press disconnects.
TEST_F(PortControls, StartAndStopFromTheMenuLeaveTheToggleAlone)
{
    item("START1")->trigger();
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_TRUE(item("START1")->isChecked());
    EXPECT_FALSE(item("START1")->isEnabled());
    EXPECT_FALSE(controls->ComSetup1()->isEnabled());
    EXPECT_FALSE(widgets.BtCOM[0]->isEnabled());
    EXPECT_TRUE(shown(widgets.BtDiscon));
    EXPECT_FALSE(widgets.COMCon->isChecked());

    // The toggle pressed while the menu connected keeps the port; raising it closes the port.
    widgets.COMCon->click();
    EXPECT_TRUE(driver.IsConnected());
    widgets.COMCon->click();
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_TRUE(item("STOP1")->isChecked());
    EXPECT_FALSE(item("STOP1")->isEnabled());
    EXPECT_TRUE(item("START1")->isEnabled());
    EXPECT_TRUE(widgets.BtCOM[0]->isEnabled());
    EXPECT_TRUE(messages.isEmpty());
}

// COM2 is mapped to a missing path, so the failure message carries the port name, the device path
// in parentheses and the system's reason.
TEST_F(PortControls, AMissingPortRaisesTheToggleAndSaysWhichDeviceAndWhy)
{
    item("COM21")->trigger();
    widgets.COMCon->click();
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(widgets.COMCon->isChecked());
    EXPECT_TRUE(shown(widgets.BTCon));
    EXPECT_TRUE(controls->ComSetup1()->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("COM2 (/dev/kx52b-no-such-port)")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("No such file or directory"));
}

// Closing the master end makes the driver lose the port. The extra processEvents lets queued
// control updates land before the checks run.
TEST_F(PortControls, AnUnpluggedMeterIsSaidOnceAndTheControlsCloseThenConnectWorksAgain)
{
    widgets.COMCon->click();
    ASSERT_TRUE(driver.IsConnected());
    pty.closeMaster();
    waitFor([&] { return !driver.IsConnected(); });
    QCoreApplication::processEvents();
    EXPECT_FALSE(driver.IsConnected());
    EXPECT_FALSE(widgets.COMCon->isChecked());
    EXPECT_TRUE(shown(widgets.BTCon));
    EXPECT_TRUE(controls->ComSetup1()->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("went away")) << messages[0].toStdString();

    test::Pty back;
    // The mapping is changed before the reconnect, and the reconnect opens the new pty without
    // adding a message.
    qputenv("KX52B_COM1", QByteArray::fromStdString(back.slavePath()));
    widgets.COMCon->click();
    EXPECT_TRUE(driver.IsConnected());
    EXPECT_EQ(messages.size(), 1);
}

// The group raises the other toggle without running that toggle's action, so the port stays open.
TEST_F(PortControls, PressingOneToggleRaisesTheOtherWithoutItsAction)
{
    widgets.COMCon->click();
    ASSERT_TRUE(driver.IsConnected());
    usbCon->click();
    EXPECT_TRUE(usbCon->isChecked());
    EXPECT_FALSE(widgets.COMCon->isChecked());
    // The raised button's action did not run: the port stays open.
    EXPECT_TRUE(driver.IsConnected());
    widgets.COMCon->click();
    EXPECT_FALSE(usbCon->isChecked());
}

TEST_F(PortControls, PanelTooltipsNameTheMappedDevice)
{
    EXPECT_EQ(portPanelTooltip(TComPortNumber::pnCOM1), QString::fromStdString("COM1 is " + pty.slavePath()));
}

} // namespace
} // namespace kx::link

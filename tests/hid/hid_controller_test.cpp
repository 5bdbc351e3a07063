// SPDX-License-Identifier: GPL-3.0-or-later
// The device list and the devices' identity on the test platform.
#include "tests/hid/hid_rig.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace kx::link::test {
namespace {

using Events = std::vector<std::string>;

// The devices plugged before start are listed in plug order and the rig records no arrival for
// them. Assigning an OnDeviceChange handler calls it once right away.
TEST(HidController, DevicesAtStartAreListedQuietlyAndLaterOnesArrive)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    rig.platform->plug(adapter("b"));
    rig.start();
    EXPECT_EQ(rig.instances(), (Events{"a", "b"}));
    rig.ctl().SetOnDeviceChange([&] { rig.events.push_back("change"); });
    EXPECT_EQ(rig.events, Events{"change"}) << "assigning the handler runs it once, with no change";
    // Handing back the handler read from OnDeviceChange is the duplicate case. That no second
    // "change" is recorded relies on the two handlers comparing equal.
    rig.ctl().SetOnDeviceChange(rig.ctl().OnDeviceChange());
    EXPECT_EQ(rig.events, Events{"change"}) << "the same handler again: nothing";

    rig.events.clear();
    rig.platform->plug(adapter("c"));
    // settle lets the platform's notice reach the controller. The arrival is recorded before the
    // change callback, and the new device is listed after the old ones.
    rig.settle();
    EXPECT_EQ(rig.events, (Events{"arrival c", "change"}));
    EXPECT_EQ(rig.instances(), (Events{"a", "b", "c"}));
}

TEST(HidController, UnplugRemovesAnUnclaimedDeviceAndKeepsAClaimedOneUntilReleased)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    rig.platform->plug(adapter("b"));
    rig.start();
    rig.ctl().SetOnDeviceChange([&] { rig.events.push_back("change"); });
    // Index 1 is "b". Claiming it is what keeps "b" in the list after both unplugs, while the
    // unclaimed "a" is dropped.
    THidDevice *claimed = rig.ctl().ClaimByIndex(1);
    ASSERT_NE(claimed, nullptr);
    int unplugs = 0;
    claimed->SetUnplugHandler([&](THidDevice *) { ++unplugs; });
    rig.events.clear();

    rig.platform->unplug("a");
    rig.platform->unplug("b");
    rig.settle();
    // The removals come newest first ("b", then "a"), followed by a single change for both.
    EXPECT_EQ(rig.events, (Events{"removal b", "removal a", "change"}));
    EXPECT_EQ(rig.instances(), Events{"b"});
    EXPECT_FALSE(claimed->Present());
    EXPECT_EQ(unplugs, 1);
    HidFeatureSender sender(std::chrono::seconds(1));
    int error = -1;
    // The answer to a feature report comes through the callback, not the return, so the test waits
    // until the callback has set error. A claimed device that is no longer present answers ENODEV.
    claimed->SendFeatureReport(std::vector<std::uint8_t>(10), sender, [&](int e) { error = e; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return error >= 0; }));
    EXPECT_EQ(error, ENODEV);

    // A manual DeviceChange with nothing new keeps the three entries: the gone device is not
    // reported a second time.
    rig.ctl().DeviceChange();
    EXPECT_EQ(rig.events.size(), 3u) << "a device known to be gone is not reported again";
    // Releasing the claimed device once it is absent removes it outright, so the list is left with
    // none.
    rig.ctl().Release(claimed);
    EXPECT_EQ(rig.ctl().Count(), 0);
}

TEST(HidController, ReleaseLeavesAnUnclaimedTwinAtTheSamePosition)
{
    HidRig rig;
    for (const char *id : {"a", "b", "c"})
        rig.platform->plug(adapter(id));
    rig.start();
    THidDevice *claimed = rig.ctl().ClaimByIndex(1);
    claimed->SetSleepTime(250);
    const THidPlugEvent unplug = [](THidDevice *) {};
    claimed->SetUnplugHandler(unplug);
    // Releasing a present device puts an unclaimed entry at the same index 1. That entry carries
    // over the sleep time and unplug handler set while it was claimed.
    rig.ctl().Release(claimed);

    EXPECT_EQ(rig.instances(), (Events{"a", "b", "c"}));
    THidDevice *twin = rig.ctl().Devices(1);
    EXPECT_FALSE(twin->Claimed());
    EXPECT_TRUE(twin->Present());
    EXPECT_EQ(twin->SleepTime(), 250);
    EXPECT_EQ(twin->UnplugHandler(), unplug);
    EXPECT_NE(rig.ctl().ClaimByIndex(1), nullptr) << "the twin can be claimed again";
}

TEST(HidController, ClaimByIndexRefusesPositionsOutsideTheListAndClaimedDevices)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    rig.platform->plug(adapter("b"));
    rig.start();
    ASSERT_NE(rig.ctl().ClaimByIndex(0), nullptr);
    // After index 0 is claimed, -1 and 2 fall outside the two-entry list and 0 is already claimed,
    // so each of the three returns nullptr.
    for (std::int32_t index : {-1, 2, 0})
        EXPECT_EQ(rig.ctl().ClaimByIndex(index), nullptr) << index;
}

TEST(HidController, EnumerateOffersPresentDevicesUntilTheHandlerSaysStop)
{
    HidRig rig;
    rig.start();
    // Enumerate returns how many devices were offered, which is 0 on an empty list.
    EXPECT_EQ(rig.ctl().Enumerate(), 0);
    for (const char *id : {"a", "b", "c"})
        rig.platform->plug(adapter(id));
    rig.ctl().DeviceChange();
    EXPECT_EQ(rig.ctl().Enumerate(), 1) << "without a handler, the first device only";

    std::vector<std::int32_t> offered;
    // The handler's return decides whether to go on. For i = 0 it returns true and the loop
    // continues; for i = 1 it returns false and the loop stops. That gives 2 offers, {0, 1}, and
    // the third device is never offered.
    rig.ctl().SetOnEnumerate([&](THidDevice *d, std::int32_t i) {
        EXPECT_TRUE(d->Enumerating());
        EXPECT_EQ(d->ProductName(), "USB to Serial") << "an enumerated device can be asked its strings";
        offered.push_back(i);
        return i < 1;
    });
    EXPECT_EQ(rig.ctl().Enumerate(), 2);
    EXPECT_EQ(offered, (std::vector<std::int32_t>{0, 1}));
    // Enumerating holds only during the callback, but the product name read then stays available.
    EXPECT_FALSE(rig.ctl().Devices(0)->Enumerating());
    EXPECT_EQ(rig.ctl().Devices(0)->ProductName(), "USB to Serial") << "kept once read";
}

TEST(HidController, DevicesThatCannotBeOpenedOrIdentifiedAreLeftOut)
{
    HidRig rig;
    // Three devices each lack one capability. Not openable and not identifiable leave a device out
    // of the list. Not writable keeps it listed, with ReadWriteAccess false and AccessError
    // EACCES.
    TestHidDevice closed = adapter("closed");
    closed.openable = false;
    TestHidDevice anonymous = adapter("anonymous");
    anonymous.identifiable = false;
    TestHidDevice locked = adapter("locked");
    locked.writable = false;
    for (const TestHidDevice &device : {closed, anonymous, locked, adapter("open")})
        rig.platform->plug(device);
    rig.start();
    EXPECT_EQ(rig.instances(), (Events{"locked", "open"}));
    EXPECT_FALSE(rig.ctl().Devices(0)->ReadWriteAccess());
    EXPECT_EQ(rig.ctl().Devices(0)->AccessError(), EACCES);
    EXPECT_TRUE(rig.ctl().Devices(1)->ReadWriteAccess());
    EXPECT_EQ(rig.ctl().Devices(1)->VendorID(), 0x1A86);
    // InputReportLength reads 0 until the device is claimed, then gives the descriptor's length.
    EXPECT_EQ(rig.ctl().Devices(1)->InputReportLength(), 0u) << "not accessible while unclaimed";
    EXPECT_EQ(rig.ctl().ClaimByIndex(1)->InputReportLength(), 9u);
}

TEST(HidController, OneControllerPerProgram)
{
    HidRig rig;
    rig.start();
    try {
        THidDeviceController second(rig.platform);
        FAIL() << "a second controller was made";
    } catch (const EControllerError &error) {
        EXPECT_STREQ(error.what(), "Only one THidDeviceController allowed per program");
    }
    // Destroying the first controller frees the one-per-program slot, so a new one can be built.
    rig.controller.reset();
    EXPECT_NO_THROW(THidDeviceController again(rig.platform)) << "the count is given back";
}

TEST(HidController, SleepTimeAcceptsTenToTenThousand)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    rig.start();
    THidDevice *device = rig.ctl().Devices(0);
    // Each pair is the value set and the value read back. 10 and 10000 are kept as given, 9 reads
    // back 100, and 10001 reads back 10000.
    for (const auto &[value, kept] : std::vector<std::pair<int, int>>{{9, 100}, {10, 10}, {10000, 10000}, {10001, 10000}}) {
        device->SetSleepTime(value);
        EXPECT_EQ(device->SleepTime(), kept) << value;
    }
    device->SetSleepTime(100);
    // After SetSleepTime(100) the device follows the controller's slice. After SetSleepTime(70) it
    // no longer does.
    rig.ctl().SetDevThreadSleepTime(50);
    EXPECT_EQ(device->SleepTime(), 50) << "a device on the controller's slice follows it";
    device->SetSleepTime(70);
    rig.ctl().SetDevThreadSleepTime(60);
    EXPECT_EQ(device->SleepTime(), 70) << "a device with its own slice keeps it";
}

TEST(HidController, SerialNumberEqualToTheLanguageListIsNone)
{
    struct Case {
        std::optional<std::u16string> serial, languages;
        std::string expected;
    };
    const std::u16string english(1, char16_t{0x0409});
    const std::vector<Case> cases{
        {u"A1B2", english, "A1B2"},
        {english, english, ""},      // the language list answered for the serial number
        {u"A1B2", std::nullopt, ""}, // no language list to tell them apart
        {std::nullopt, english, ""},
        {u"A1B2", u"", ""},
    };
    // Each case builds its own HidRig inside the loop, because only one controller may exist at a
    // time. The rig from the previous round is destroyed before the next is made.
    for (const Case &c : cases) {
        HidRig rig;
        TestHidDevice device = adapter("a");
        device.serial = c.serial;
        device.languages = c.languages;
        rig.platform->plug(device);
        rig.start();
        EXPECT_EQ(rig.ctl().ClaimByIndex(0)->SerialNumber(), c.expected);
    }
}

TEST(HidController, DataHandlersPassToDevicesStillOnTheControllersOld)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    rig.platform->plug(adapter("b"));
    rig.start();
    const THidDataEvent own = [](THidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {};
    rig.ctl().Devices(1)->SetDataHandler(own);
    const THidDataEvent shared = [](THidDevice *, std::uint8_t, const std::uint8_t *, std::uint16_t) {};
    rig.ctl().SetOnDeviceData(shared);
    // Device 0 takes the shared handler. Device 1, given its own handler beforehand, keeps it.
    EXPECT_EQ(rig.ctl().Devices(0)->DataHandler(), shared);
    EXPECT_EQ(rig.ctl().Devices(1)->DataHandler(), own);

    const THidDataErrorEvent errors = [](THidDevice *, std::uint32_t) {};
    rig.ctl().SetOnDeviceDataError(errors);
    rig.platform->plug(adapter("c"));
    rig.ctl().DeviceChange();
    // A device arriving after both setters takes the controller's data and error handlers.
    EXPECT_EQ(rig.ctl().Devices(2)->DataErrorHandler(), errors) << "arrivals report read errors too";
    EXPECT_EQ(rig.ctl().Devices(2)->DataHandler(), shared);
}

// Sent from a worker, so that a stalled adapter holds no one but it; a device that does not answer
// in time is given up, and the next report is refused until it has answered.
TEST(HidController, FeatureReportsGoToAccessibleDevicesOnlyAndWithinTheBound)
{
    HidRig rig;
    rig.platform->plug(adapter("a"));
    TestHidDevice stalled = adapter("s");
    // The delay of 1200 ms is longer than the sender's 400 ms bound, so this device's report times
    // out.
    stalled.featureDelay = std::chrono::milliseconds(1200);
    rig.platform->plug(stalled);
    TestHidDevice refusing = adapter("r");
    refusing.acceptsFeatures = false;
    rig.platform->plug(refusing);
    rig.start();
    const std::vector<std::uint8_t> report{0x00, 0x60, 0x09, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00};
    HidFeatureSender sender(std::chrono::milliseconds(400));
    // send waits for the first answer, then 20 ms more, so a second, unexpected answer would also
    // show in the returned list.
    const auto send = [&](std::int32_t index) {
        std::vector<int> answers;
        rig.ctl().Devices(index)->SendFeatureReport(report, sender, [&](int error) { answers.push_back(error); });
        (void)QTest::qWaitFor([&] { return !answers.empty(); });
        QTest::qWait(20);
        return answers;
    };

    EXPECT_EQ(send(0), std::vector<int>{EPERM}) << "unclaimed";
    for (std::int32_t i = 0; i < 3; ++i)
        rig.ctl().ClaimByIndex(i);
    EXPECT_EQ(send(0), std::vector<int>{0});
    EXPECT_EQ(rig.platform->featureReports("a"), std::vector<std::vector<std::uint8_t>>{report});
    // A device that does not accept feature reports answers EPIPE.
    EXPECT_EQ(send(2), std::vector<int>{EPIPE});

    EXPECT_EQ(send(1), std::vector<int>{ETIMEDOUT});
    EXPECT_TRUE(rig.platform->featureReports("s").empty()) << "given up while the device still holds it";
    // The device at index 0 is refused with EBUSY even though it is not the stalled one. The
    // sender stays busy until the stalled device has taken its report.
    EXPECT_EQ(send(0), std::vector<int>{EBUSY}) << "while the stalled device still holds the last one";
    // The stalled device does receive its report once its delay has passed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.platform->featureReports("s").size() == 1; }));
    QTest::qWait(20);
    EXPECT_EQ(send(0), std::vector<int>{0}) << "once it has answered";
    // The stalled device still holds only that one report, so it was sent once and not again.
    EXPECT_EQ(rig.platform->featureReports("s").size(), 1u);
}

} // namespace
} // namespace kx::link::test

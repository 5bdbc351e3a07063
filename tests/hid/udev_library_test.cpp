// SPDX-License-Identifier: GPL-3.0-or-later
// libudev loaded by name: every entry point bound from the real library, nothing from one that
// lacks them or is missing.
#include "link/udev_library.h"

#include <gtest/gtest.h>

namespace kx::link {
namespace {

TEST(UdevLibrary, BindsEveryEntryPointOfTheRealLibrary)
{
    const std::unique_ptr<UdevLibrary> library = UdevLibrary::Load("libudev.so.1");
    ASSERT_NE(library, nullptr);
    ASSERT_NE(library->context(), nullptr);
    // The first, a middle and the last entry of the table, then a walk that calls several.
    EXPECT_NE(library->udev_new, nullptr);
    EXPECT_NE(library->udev_device_get_sysattr_value, nullptr);
    EXPECT_NE(library->udev_monitor_unref, nullptr);
    udev_enumerate *enumerate = library->udev_enumerate_new(library->context());
    ASSERT_NE(enumerate, nullptr);
    EXPECT_EQ(library->udev_enumerate_add_match_subsystem(enumerate, "hidraw"), 0);
    EXPECT_GE(library->udev_enumerate_scan_devices(enumerate), 0);
    for (udev_list_entry *entry = library->udev_enumerate_get_list_entry(enumerate); entry;
         entry = library->udev_list_entry_get_next(entry))
        EXPECT_NE(library->udev_list_entry_get_name(entry), nullptr);
    library->udev_enumerate_unref(enumerate);
}

TEST(UdevLibrary, RefusesALibraryWithoutTheEntryPointsOrNoneAtAll)
{
    for (const char *name : {"libc.so.6", "libkx52b-no-such-library.so.1"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UdevLibrary::Load(name), nullptr);
    }
}

} // namespace
} // namespace kx::link

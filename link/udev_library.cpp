// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/udev_library.h"

#include <dlfcn.h>

#include <array>
#include <type_traits>

namespace kx::link {

namespace {

// One entry point of the library: its name and the member that holds it once looked up.
struct Symbol {
    // The exported name passed to dlsym, produced by the macro below from the member's own
    // identifier.
    const char *name;
    bool (*bind)(void *handle, const char *name, UdevLibrary &library);
};

// One instance per member pointer: it stores dlsym's result, cast to that member's
// function-pointer type, and reports whether the name was found. Keeping the lookups as functions
// lets the whole table stay constexpr.
template <auto Slot>
bool bindSlot(void *handle, const char *name, UdevLibrary &library)
{
    auto &slot = library.*Slot;
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(::dlsym(handle, name));
    return slot != nullptr;
}

// Stringizing FN gives the looked-up name and the member it fills the same identifier, so the two
// cannot drift apart.
#define KX52B_UDEV_SYMBOL(fn) Symbol{#fn, &bindSlot<&UdevLibrary::fn>}
constexpr std::array kSymbols{
    KX52B_UDEV_SYMBOL(udev_new),
    KX52B_UDEV_SYMBOL(udev_unref),
    KX52B_UDEV_SYMBOL(udev_enumerate_new),
    KX52B_UDEV_SYMBOL(udev_enumerate_add_match_subsystem),
    KX52B_UDEV_SYMBOL(udev_enumerate_scan_devices),
    KX52B_UDEV_SYMBOL(udev_enumerate_get_list_entry),
    KX52B_UDEV_SYMBOL(udev_enumerate_unref),
    KX52B_UDEV_SYMBOL(udev_list_entry_get_next),
    KX52B_UDEV_SYMBOL(udev_list_entry_get_name),
    KX52B_UDEV_SYMBOL(udev_device_new_from_syspath),
    KX52B_UDEV_SYMBOL(udev_device_new_from_devnum),
    KX52B_UDEV_SYMBOL(udev_device_get_devnode),
    KX52B_UDEV_SYMBOL(udev_device_get_syspath),
    KX52B_UDEV_SYMBOL(udev_device_get_parent_with_subsystem_devtype),
    KX52B_UDEV_SYMBOL(udev_device_get_sysattr_value),
    KX52B_UDEV_SYMBOL(udev_device_get_property_value),
    KX52B_UDEV_SYMBOL(udev_device_unref),
    KX52B_UDEV_SYMBOL(udev_monitor_new_from_netlink),
    KX52B_UDEV_SYMBOL(udev_monitor_filter_add_match_subsystem_devtype),
    KX52B_UDEV_SYMBOL(udev_monitor_enable_receiving),
    KX52B_UDEV_SYMBOL(udev_monitor_get_fd),
    KX52B_UDEV_SYMBOL(udev_monitor_receive_device),
    KX52B_UDEV_SYMBOL(udev_monitor_unref),
};
#undef KX52B_UDEV_SYMBOL

} // namespace

// Steps run in order: open, bind every entry, then create the context. Any failing step returns
// nullptr, and the unique_ptr's destruction then undoes whatever was already done.
std::unique_ptr<UdevLibrary> UdevLibrary::Load(const char *name)
{
    std::unique_ptr<UdevLibrary> library(new UdevLibrary);
    // RTLD_NOW resolves the library's own references at open, and RTLD_LOCAL keeps its symbols out
    // of the global namespace.
    library->m_handle = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library->m_handle)
        return nullptr;
    for (const Symbol &symbol : kSymbols)
        if (!symbol.bind(library->m_handle, symbol.name, *library))
            return nullptr;
    // The context is created only after the whole table is bound: udev_new must be set to call it,
    // and the destructor needs udev_unref for a non-null context.
    library->m_context = library->udev_new();
    if (!library->m_context)
        return nullptr;
    return library;
}

// Each member is checked because Load may have stopped at any step. The context is unreferenced
// before dlclose, since udev_unref lives in the library being closed.
UdevLibrary::~UdevLibrary()
{
    if (m_context)
        udev_unref(m_context);
    if (m_handle)
        ::dlclose(m_handle);
}

} // namespace kx::link

# SPDX-License-Identifier: GPL-3.0-or-later
# The usbmon capture reader in plain C++, without libpcap: packet headers to devices and reports,
# and the choice of the device replayed. Included by the decoders and by the fuzz build.
add_library(kx52b_usb_capture STATIC
  ${CMAKE_CURRENT_LIST_DIR}/usbmon_packet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/usb_capture_replay.cpp)
target_include_directories(kx52b_usb_capture PUBLIC ${PROJECT_SOURCE_DIR})

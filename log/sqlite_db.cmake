# SPDX-License-Identifier: GPL-3.0-or-later
# The SQLite connection and statement owners, the program's state directory and the moment a
# reading is dated with, on Qt Core alone: the reading log builds on them, and so does the headless
# decoders' queue of readings for a broker.
add_library(kx52b_sqlite STATIC
  ${CMAKE_CURRENT_LIST_DIR}/sqlite_db.cpp
  ${CMAKE_CURRENT_LIST_DIR}/state_directory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/moment_text.cpp
)
target_include_directories(kx52b_sqlite PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(kx52b_sqlite PUBLIC Qt6::Core PkgConfig::SQLITE3)

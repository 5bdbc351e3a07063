# SPDX-License-Identifier: GPL-3.0-or-later
# Long work on the log's files off the window's thread: the snapshot a worker reads the log through,
# saving, exporting and opening in steps, the worker itself and its progress dialog. Included after
# reading_log.cmake, which makes the library.
target_sources(kx52b_log PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/log_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_file_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/log_text_export.cpp
  ${CMAKE_CURRENT_LIST_DIR}/export_formats.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_format.cpp
  ${CMAKE_CURRENT_LIST_DIR}/si_reading.cpp
  ${CMAKE_CURRENT_LIST_DIR}/long_work.cpp
  ${CMAKE_CURRENT_LIST_DIR}/work_progress_dialog.cpp
)

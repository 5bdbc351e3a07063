# SPDX-License-Identifier: GPL-3.0-or-later
# The saved fuzz corpora replayed through their targets in the ordinary builds, each input once,
# under whatever sanitizers the build has (fuzz/run.sh fuzzes from them in the fuzz build).
foreach(build ${KX52B_BUILDS})
  foreach(target meter usb_reports usb_capture)
    add_executable(replay_${target}_${build} ${PROJECT_SOURCE_DIR}/fuzz/${target}_fuzz.cpp
                   ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    target_link_libraries(replay_${target}_${build} PRIVATE kx52b_meter_${build} kx52b_usb_capture)
    add_test(NAME fuzz_corpus_${target}_${build}
             COMMAND replay_${target}_${build} ${PROJECT_SOURCE_DIR}/fuzz/corpus/fuzz_${target}_${build})
  endforeach()
endforeach()

add_executable(replay_log_tables ${PROJECT_SOURCE_DIR}/fuzz/log_tables_fuzz.cpp ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
target_link_libraries(replay_log_tables PRIVATE kx52b_log)
add_test(NAME fuzz_corpus_log_tables
         COMMAND replay_log_tables ${PROJECT_SOURCE_DIR}/fuzz/corpus/fuzz_log_tables)

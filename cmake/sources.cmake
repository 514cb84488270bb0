# The program's sources, listed once for the program, the tests and the
# fuzzers. Each operating-system facility has one file per platform; the
# build picks them here, never an #ifdef in the logic.
set(hotel_source_dir ${CMAKE_CURRENT_LIST_DIR}/../src)

set(hotel_portable_sources
  data/check.cpp
  data/file_procedures.cpp
  data/folder_lock.cpp
  data/journal.cpp
  data/journalled_change.cpp
  data/intent.cpp
  data/apply.cpp
  data/record_io.cpp
  data/replay.cpp
  data/rules.cpp
  data/salon_date.cpp
  data/snapshot.cpp
  data/text_fold.cpp
  report/backup.cpp
  report/bookings.cpp
  report/desk.cpp
  report/corrections.cpp
  report/journal_reports.cpp
  report/reports.cpp
  report/snapshot.cpp
  report/table.cpp
  screens/accounting.cpp
  screens/bill.cpp
  screens/prompt.cpp
  screens/reservation.cpp
  screens/shipping.cpp
  screens/steps.cpp
  screens/table.cpp
  shell/check_command.cpp
  shell/command_line.cpp
  shell/console.cpp
  shell/input.cpp
  shell/layout.cpp
  shell/menu.cpp
  shell/screen_copy.cpp
  shell/shown_word.cpp)

if(WIN32)
  set(hotel_platform_sources
    data/file_system_windows.cpp
    data/folder_lock_windows.cpp
    data/workstation_windows.cpp
    shell/console_windows.cpp)
else()
  set(hotel_platform_sources
    data/file_system_posix.cpp
    data/folder_lock_posix.cpp
    data/workstation_posix.cpp
    shell/console_posix.cpp)
endif()

# Everything but the program entry, which is hotel_main_source.
set(hotel_sources)
foreach(source IN LISTS hotel_portable_sources hotel_platform_sources)
  list(APPEND hotel_sources ${hotel_source_dir}/${source})
endforeach()
set(hotel_main_source ${hotel_source_dir}/shell/main.cpp)

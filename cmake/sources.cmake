# The program's sources, listed once for the program, the tests and the
# fuzzers. Each operating-system facility has one file per platform; the
# build picks them here, never an #ifdef in the logic.
set(hotel_source_dir ${CMAKE_CURRENT_LIST_DIR}/../src)

set(hotel_portable_sources
  data/apply.cpp
  data/calendar.cpp
  data/check.cpp
  data/file_procedures.cpp
  data/folder_lock.cpp
  data/intent.cpp
  data/journal.cpp
  data/journal_reading.cpp
  data/journalled_change.cpp
  data/number_text.cpp
  data/receipt_header.cpp
  data/record_io.cpp
  data/replay.cpp
  data/rules.cpp
  data/salon_date.cpp
  data/snapshot.cpp
  data/text_fold.cpp
  console/console.cpp
  console/input.cpp
  console/key_sequence.cpp
  console/layout.cpp
  console/screen_copy.cpp
  console/shown_word.cpp
  console/utf8.cpp
  screens/accounting.cpp
  screens/bill.cpp
  screens/menu.cpp
  screens/outcome_messages.cpp
  screens/prompt.cpp
  screens/reservation.cpp
  screens/room_booking.cpp
  screens/salon_booking.cpp
  screens/shipping.cpp
  screens/steps.cpp
  screens/table.cpp
  report/backup.cpp
  report/bookings.cpp
  report/check_command.cpp
  report/command_files.cpp
  report/command_line.cpp
  report/correction_commands.cpp
  report/corrections.cpp
  report/day_report.cpp
  report/desk.cpp
  report/document.cpp
  report/journal_dates.cpp
  report/journal_lines.cpp
  report/journal_report.cpp
  report/receipt_rows.cpp
  report/receipts.cpp
  report/reports.cpp
  report/usage.cpp)


if(WIN32)
  set(hotel_platform_sources
    data/file_system_windows.cpp
    data/folder_lock_windows.cpp
    data/workstation_windows.cpp
    console/console_windows.cpp)
else()
  set(hotel_platform_sources
    data/file_system_posix.cpp
    data/folder_lock_posix.cpp
    data/workstation_posix.cpp
    console/console_posix.cpp)
endif()

# Everything but the program entry, which is hotel_main_source.
set(hotel_sources)
foreach(source IN LISTS hotel_portable_sources hotel_platform_sources)
  list(APPEND hotel_sources ${hotel_source_dir}/${source})
endforeach()
set(hotel_main_source ${hotel_source_dir}/main.cpp)

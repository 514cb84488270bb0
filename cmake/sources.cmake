# The program's sources, listed once for the program, the tests and the
# fuzzers. Each operating-system facility has one file per platform; the
# build picks them here, never an #ifdef in the logic.
set(hotel_source_dir ${CMAKE_CURRENT_LIST_DIR}/../src)

set(hotel_portable_sources
  data/platform/sha256.cpp
  data/records/file_procedures.cpp
  data/records/number_text.cpp
  data/records/receipt_header.cpp
  data/records/record_io.cpp
  data/records/snapshot.cpp
  data/records/text_fold.cpp
  data/rules/calendar.cpp
  data/rules/rules.cpp
  data/rules/salon_date.cpp
  data/books/apply.cpp
  data/books/folder_lock.cpp
  data/books/intent.cpp
  data/books/journal.cpp
  data/books/journal_chain.cpp
  data/books/journal_reading.cpp
  data/books/journalled_change.cpp
  data/books/reservation_book.cpp
  data/check/chain_check.cpp
  data/check/check.cpp
  data/check/number_series.cpp
  data/check/replay.cpp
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
  report/reads/backup.cpp
  report/reads/bookings.cpp
  report/reads/check_command.cpp
  report/reads/command_files.cpp
  report/reads/day_report.cpp
  report/reads/desk.cpp
  report/reads/document.cpp
  report/reads/journal_dates.cpp
  report/reads/journal_lines.cpp
  report/reads/journal_report.cpp
  report/reads/receipt_rows.cpp
  report/reads/receipts.cpp
  report/reads/reports.cpp
  report/reads/calendar_reports.cpp
  report/reads/server_books.cpp
  report/reads/group_report.cpp
  report/reads/takings.cpp
  report/reads/close_reports.cpp
  report/reads/period_report.cpp
  report/changes/corrections.cpp
  report/changes/reservations.cpp
  report/changes/stay_changes.cpp
  report/changes/export.cpp
  report/changes/reseal.cpp
  report/changes/change_step.cpp
  report/changes/close.cpp
  report/command_line/command_line.cpp
  report/command_line/correction_commands.cpp
  report/command_line/usage.cpp)


if(WIN32)
  set(hotel_platform_sources
    data/platform/file_system_windows.cpp
    data/books/folder_lock_windows.cpp
    data/platform/workstation_windows.cpp
    data/platform/database_windows.cpp
    data/platform/sha256_windows.cpp
    console/console_windows.cpp)
else()
  set(hotel_platform_sources
    data/platform/file_system_posix.cpp
    data/books/folder_lock_posix.cpp
    data/platform/workstation_posix.cpp
    data/platform/database_posix.cpp
    data/platform/sha256_posix.cpp
    console/console_posix.cpp)
endif()

# The system libraries the platform files call, for every target built of
# hotel_sources: the system's own BCrypt on Windows, OpenSSL's libcrypto
# (Debian's libssl-dev) elsewhere, both for SHA-256; and libpq on Linux.
if(WIN32)
  set(hotel_system_libraries bcrypt)
else()
  find_package(OpenSSL 3.0 REQUIRED COMPONENTS Crypto)
  # libpq, the PostgreSQL client of the export and the group's reports
  # (Debian's libpq-dev); the Windows build has none.
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(HOTEL_LIBPQ REQUIRED IMPORTED_TARGET libpq)
  set(hotel_system_libraries OpenSSL::Crypto PkgConfig::HOTEL_LIBPQ)
endif()

# Everything but the program entry, which is hotel_main_source.
set(hotel_sources)
foreach(source IN LISTS hotel_portable_sources hotel_platform_sources)
  list(APPEND hotel_sources ${hotel_source_dir}/${source})
endforeach()
set(hotel_main_source ${hotel_source_dir}/main.cpp)

# The server's schema and the group's reports, in sql/ for whoever reads or
# runs them by hand, built into the program from the same files: the build
# writes them into a source of its own, with the schema's version as
# schema.sql states it.
set(hotel_sql_dir ${CMAKE_CURRENT_LIST_DIR}/../sql)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${hotel_sql_dir}/schema.sql
                                                               ${hotel_sql_dir}/group_reports.sql)
file(READ ${hotel_sql_dir}/schema.sql hotel_schema_sql)
file(READ ${hotel_sql_dir}/group_reports.sql hotel_group_reports_sql)
string(REGEX MATCH "insert into hotel\\.schema_version \\(version\\) values \\(([0-9]+)\\)" hotel_version_line
       "${hotel_schema_sql}")
if(NOT hotel_version_line)
  message(FATAL_ERROR "sql/schema.sql does not insert its version into hotel.schema_version")
endif()
set(hotel_schema_version ${CMAKE_MATCH_1})
configure_file(${CMAKE_CURRENT_LIST_DIR}/server_sql.cpp.in ${CMAKE_BINARY_DIR}/generated/server_sql.cpp @ONLY)
list(APPEND hotel_sources ${CMAKE_BINARY_DIR}/generated/server_sql.cpp)


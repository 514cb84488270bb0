# Runs scripts/check-layers over small source trees in WORK: each include
# that runs back up is found and named, each that runs down passes, and a
# folder that is no layer is refused.
#
#   cmake -DCHECK=<scripts/check-layers> -DWORK=<scratch folder> -P layers_test.cmake

foreach(variable CHECK WORK)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "layers_test.cmake needs -D${variable}=...")
  endif()
endforeach()

# A tree whose one file `file` includes `target`, checked; `expected` is the
# exit status wanted and `says` a text the output must hold.
function(check_tree name file target expected says)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(WRITE ${dir}/data/records/records.h "#pragma once\n#include <string>\n")
  file(WRITE ${dir}/${file} "#include \"${target}\"\n")
  execute_process(COMMAND ${CHECK} ${dir} RESULT_VARIABLE result OUTPUT_VARIABLE output)
  file(REMOVE_RECURSE ${dir})
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "${name}: ${file} including ${target} gave status ${result}, not ${expected}:\n${output}")
  endif()
  string(FIND "${output}" "${says}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the output does not say \"${says}\":\n${output}")
  endif()
endfunction()

# Down, or within a layer or a floor: nothing said.
check_tree(data_within data/records/record_io.h data/records/records.h 0 "")
check_tree(data_floor_down data/books/journal.h data/records/records.h 0 "")
check_tree(data_floor_to_platform data/records/snapshot.h data/platform/file_system.h 0 "")
check_tree(console_within console/input.h console/console.h 0 "")
check_tree(screens_down screens/bill.cpp data/books/journal.h 0 "")
check_tree(screens_to_console screens/menu.cpp console/console.h 0 "")
check_tree(report_down report/reads/document.cpp console/shown_word.h 0 "")
check_tree(report_to_data report/reads/receipts.cpp data/check/replay.h 0 "")
check_tree(changes_to_reads report/changes/corrections.cpp report/reads/document.h 0 "")
check_tree(command_line_to_changes report/command_line/command_line.cpp report/changes/corrections.h 0 "")
check_tree(main_on_top main.cpp screens/hotel.h 0 "")
check_tree(main_to_commands main.cpp report/command_line/command_line.h 0 "")
# Up, or across: named.
check_tree(data_up data/records/records.h console/console.h 1
           "data/records/records.h:1: data/records includes console/console.h")
check_tree(data_floor_up data/records/records.h data/books/journal.h 1
           "data/records includes data/books/journal.h, of the layer data/books")
check_tree(platform_up data/platform/file_system.h data/records/outcome.h 1 "data/platform includes")
check_tree(console_up console/console.h data/records/records.h 1
           "console/console.h:1: console includes data/records/records.h")
check_tree(console_to_screens console/layout.h screens/hotel.h 1 "console includes screens/hotel.h")
check_tree(screens_to_report screens/bill.cpp report/reads/document.h 1 "screens includes report/reads/document.h")
check_tree(report_to_screens report/reads/document.cpp screens/table.h 1 "report/reads includes screens/table.h")
check_tree(reads_to_changes report/reads/day_report.cpp report/changes/corrections.h 1
           "report/reads includes report/changes/corrections.h")
check_tree(changes_to_command_line report/changes/corrections.cpp report/command_line/usage.h 1
           "report/changes includes report/command_line/usage.h")
check_tree(no_layer data/records/records.cpp records.h 1 "which names no layer")
check_tree(unknown_folder shell/menu.cpp data/records/records.h 1 "folder shell is no layer")
check_tree(data_without_floor data/journal.h data/records/records.h 1 "folder data is no layer")

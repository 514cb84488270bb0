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
  file(WRITE ${dir}/data/records.h "#pragma once\n#include <string>\n")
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

# Down, or within a layer: nothing said.
check_tree(data_within data/journal.h data/records.h 0 "")
check_tree(console_within console/input.h console/console.h 0 "")
check_tree(screens_down screens/bill.cpp data/records.h 0 "")
check_tree(screens_to_console screens/menu.cpp console/console.h 0 "")
check_tree(report_down report/document.cpp console/shown_word.h 0 "")
check_tree(main_on_top main.cpp screens/hotel.h 0 "")
check_tree(main_to_commands main.cpp report/command_line.h 0 "")
# Up, or across: named.
check_tree(data_up data/records.h console/console.h 1 "data/records.h:1: data includes console/console.h")
check_tree(console_up console/console.h data/records.h 1 "console/console.h:1: console includes data/records.h")
check_tree(console_to_screens console/layout.h screens/hotel.h 1 "console includes screens/hotel.h")
check_tree(screens_to_report screens/bill.cpp report/document.h 1 "screens includes report/document.h")
check_tree(report_to_screens report/document.cpp screens/table.h 1 "report includes screens/table.h")
check_tree(no_layer data/records.cpp records.h 1 "which names no layer")
check_tree(unknown_folder shell/menu.cpp data/records.h 1 "folder shell is no layer")

#!/bin/sh
# Runs the console tests of the Windows unit tests in a console: wine makes
# one of the pseudo-terminal that script(1) opens, here of 100 x 30 cells.
# Passes only when every one of them ran and passed, none skipped.
#
#   run_in_console.sh WINE_RUN UNIT_TESTS.exe REPORT.xml
set -eu
wine_run=$1
tests=$2
report=$3
rm -f "$report"
status=0
# Wine reaches the Linux file system through drive Z:.
HOTEL_CONSOLE_SIZE=100x30 script -qec "stty cols 100 rows 30 && '$wine_run' '$tests' \
--gtest_filter='WindowsConsole.*' --gtest_output='xml:Z:$report'" /dev/null </dev/null >/dev/null 2>&1 || status=$?
if [ ! -f "$report" ]; then
  echo "run_in_console: the console tests wrote no report (status $status)" >&2
  exit 1
fi
if [ "$status" -ne 0 ] || ! grep -q 'failures="0"' "$report" || grep -q '<skipped' "$report" ||
  ! grep -q '<testsuites tests="3"' "$report"; then
  cat "$report" >&2
  echo "run_in_console: the console tests did not all run and pass (status $status)" >&2
  exit 1
fi
grep -o '<testcase name="[^"]*"' "$report" | sed 's/<testcase name=/passed in a console: /'

# The Windows package, hotel-<version>-win64.zip in the build folder
# (`make windows-package`): hotel.exe, README.txt and hotel.txt, the manual
# page rendered as text, both texts with CRLF line ends as Windows editors
# expect. Rendering the page needs mandoc and col (Debian packages mandoc and
# bsdextrautils).
find_program(HOTEL_MANDOC mandoc)
find_program(HOTEL_COL col)

set(hotel_package_dir ${CMAKE_BINARY_DIR}/package)
set(hotel_package_zip ${CMAKE_BINARY_DIR}/hotel-${PROJECT_VERSION}-win64.zip)
set(hotel_crlf_script ${CMAKE_CURRENT_LIST_DIR}/crlf.cmake)

add_custom_command(
  OUTPUT ${hotel_package_dir}/README.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hotel_package_dir}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/README.md -DOUT=${hotel_package_dir}/README.txt -P
          ${hotel_crlf_script}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md ${hotel_crlf_script}
  COMMENT "The README with CRLF line ends"
  VERBATIM)

# mandoc marks bold and underlined words by overstriking; col -bx leaves the
# plain letters.
add_custom_command(
  OUTPUT ${hotel_package_dir}/hotel.txt
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hotel_package_dir}
  COMMAND sh -c "'${HOTEL_MANDOC}' -T ascii '${PROJECT_SOURCE_DIR}/docs/hotel.1' | '${HOTEL_COL}' -bx > '${hotel_package_dir}/hotel.lf'"
  COMMAND ${CMAKE_COMMAND} -DIN=${hotel_package_dir}/hotel.lf -DOUT=${hotel_package_dir}/hotel.txt -P
          ${hotel_crlf_script}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${hotel_package_dir}/hotel.lf
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/hotel.1 ${hotel_crlf_script}
  COMMENT "The manual page as text"
  VERBATIM)

add_custom_command(
  OUTPUT ${hotel_package_zip}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hotel> ${hotel_package_dir}/hotel.exe
  COMMAND ${CMAKE_STRIP} ${hotel_package_dir}/hotel.exe
  COMMAND ${CMAKE_COMMAND} -E rm -f ${hotel_package_zip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${hotel_package_dir} ${CMAKE_COMMAND} -E tar cf ${hotel_package_zip}
          --format=zip hotel.exe README.txt hotel.txt
  DEPENDS hotel ${hotel_package_dir}/README.txt ${hotel_package_dir}/hotel.txt
  COMMENT "Packing hotel-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
add_custom_target(windows_package DEPENDS ${hotel_package_zip})

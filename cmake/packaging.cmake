# The manual page and the Debian package. Included from the top CMakeLists
# right after the program's install rule, so GNUInstallDirs is in force.

# The page is installed gzip-compressed, as Debian ships manual pages, and the
# same file goes into `cmake --install` and the package so that both agree.
# gzip -n leaves the name and time stamp out, so equal sources give equal bytes.
find_program(HOTEL_GZIP gzip REQUIRED)
set(hotel_man_source ${CMAKE_CURRENT_SOURCE_DIR}/docs/hotel.1)
set(hotel_man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
set(hotel_man_page ${hotel_man_dir}/hotel.1.gz)
add_custom_command(
  OUTPUT ${hotel_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${hotel_man_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${hotel_man_source} ${hotel_man_dir}/hotel.1
  COMMAND ${HOTEL_GZIP} -9 -n -f ${hotel_man_dir}/hotel.1
  DEPENDS ${hotel_man_source}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(man_page ALL DEPENDS ${hotel_man_page})
install(FILES ${hotel_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hotel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Hotel front office maintainers <maintainers@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "front-office console program of a small hotel")
set(CPACK_PACKAGE_DESCRIPTION
    "At a text terminal a clerk books single, double and triple rooms and
the party salon, settles bills at checkout with discount, tax and
service tax, records the hours of the secretaries, the security staff
and the maintenance and cleaning staff with running payroll totals, and
records the charges of the hotel's taxi and shipping branches with the
hotel's fee on each.
.
Everything is kept in plain text files in the working directory, one
record a line; rewrites go through a scratch file and an atomic rename.")

set(CPACK_DEBIAN_PACKAGE_NAME hotel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
# The Depends line is worked out from the binary's shared libraries by
# dpkg-shlibdeps (package dpkg-dev); CPack finds the binary with file(1).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)

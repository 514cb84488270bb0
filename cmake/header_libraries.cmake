# The header-only libraries the program is built with, from Debian:
# CLI11 (libcli11-dev) for the command line and nlohmann-json
# (nlohmann-json3-dev) for JSON. `make build-deps` installs them. The target
# hotel_header_libraries brings their headers to whatever links it.
find_path(HOTEL_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
find_path(HOTEL_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
if(NOT HOTEL_CLI11_INCLUDE OR NOT HOTEL_JSON_INCLUDE)
  message(FATAL_ERROR "CLI11 or nlohmann-json not found: install the Debian packages libcli11-dev and "
                      "nlohmann-json3-dev (make build-deps does)")
endif()

add_library(hotel_header_libraries INTERFACE)
if(CMAKE_CROSSCOMPILING)
  # The cross compiler does not search /usr/include, and must not: its other
  # headers are the host's. A folder of the build holds links to just these
  # two libraries' folders, and is searched as a system folder, so their
  # headers are held to the library's warnings, not the project's.
  set(hotel_header_folder ${CMAKE_BINARY_DIR}/header_libraries)
  file(MAKE_DIRECTORY ${hotel_header_folder})
  file(CREATE_LINK ${HOTEL_CLI11_INCLUDE}/CLI ${hotel_header_folder}/CLI SYMBOLIC)
  file(CREATE_LINK ${HOTEL_JSON_INCLUDE}/nlohmann ${hotel_header_folder}/nlohmann SYMBOLIC)
  target_include_directories(hotel_header_libraries SYSTEM INTERFACE ${hotel_header_folder})
endif()

# Cross-compiles the program for 64-bit Windows with Debian's mingw-w64:
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#
# The compiler is the POSIX-threads flavour (package
# g++-mingw-w64-x86-64-posix), whose C++ library has std::thread and
# std::this_thread. The programs built here run under wine on this machine:
# ctest and the test discovery start them through scripts/wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(hotel_mingw_triplet x86_64-w64-mingw32)

find_program(HOTEL_MINGW_CXX ${hotel_mingw_triplet}-g++-posix)
if(NOT HOTEL_MINGW_CXX)
  message(FATAL_ERROR "${hotel_mingw_triplet}-g++-posix not found: install the Debian package "
                      "g++-mingw-w64-x86-64-posix (make test-deps does)")
endif()
set(CMAKE_CXX_COMPILER ${HOTEL_MINGW_CXX})
# GoogleTest's build, in the tests, also wants a C compiler.
set(CMAKE_C_COMPILER ${hotel_mingw_triplet}-gcc-posix)
set(CMAKE_RC_COMPILER ${hotel_mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${hotel_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run)

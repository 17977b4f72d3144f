# Cross build for 64-bit Windows with Debian's mingw-w64 toolchain (package
# g++-mingw-w64-x86-64-posix: the posix thread model, which std::thread needs), tests run by Wine:
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DBRASTOK_CORE_ONLY=ON \
#         -DBRASTOK_HOST_FIXTURES=$PWD/build/tests/fixtures
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and the thread library linked in, so that an .exe runs under Wine without
# looking for the toolchain's DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

find_program(BRASTOK_WINE wine)
if(BRASTOK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRASTOK_WINE})
endif()

# A cross build for Windows finds no Qt of its own: it takes the static Qt that
# scripts/windows-qt.sh builds from Debian's source (BRASTOK_WINDOWS_QT, its prefix), whose build
# tools (moc, rcc, lrelease) are the host's Qt of the same version. Without that prefix the window
# and its tests are left out, with one message.
set(BRASTOK_WINDOWS_QT "" CACHE PATH "The Qt for Windows that scripts/windows-qt.sh installed (its prefix)")
if(NOT BRASTOK_WINDOW)
  return()
endif()
if(NOT BRASTOK_WINDOWS_QT)
  message(STATUS "BRASTOK_WINDOWS_QT is not set: the window (brastokpas.exe) and its tests are left out")
  set(BRASTOK_WINDOW OFF)
  return()
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${BRASTOK_WINDOWS_QT})
list(APPEND CMAKE_PREFIX_PATH ${BRASTOK_WINDOWS_QT})
file(GLOB host_qt_info_dirs LIST_DIRECTORIES true /usr/lib/*/cmake/Qt6HostInfo /usr/lib/cmake/Qt6HostInfo)
if(NOT host_qt_info_dirs)
  message(FATAL_ERROR "The host's Qt 6 build tools are missing (Debian: qt6-base-dev-tools)")
endif()
list(GET host_qt_info_dirs 0 host_qt_info_dir)
get_filename_component(host_qt_cmake_dir ${host_qt_info_dir} DIRECTORY)
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the cross build runs")
set(QT_HOST_PATH_CMAKE_DIR ${host_qt_cmake_dir} CACHE PATH "The CMake packages of the host's Qt")

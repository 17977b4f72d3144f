# Packages to hand out, made by CPack from the install rules (the programs, the default settings
# file and the RTL inventory: beside them on Windows, a portable folder; in share/brastokpas/ on
# Linux, with the window's desktop entry and icon, the command line's manual page and the package's
# copyright file and changelog, by the file-system layout):
#   Windows (a cross build): brastokpas-<version>-win64.zip, the command line (and the window, when
#                            the build had a Qt for Windows) with the settings file and a README of
#                            its own, at the top of one folder;
#   Linux: brastokpas-<version>-linux-x86_64.tar.gz and brastokpas_<version>_amd64.deb, both
#          programs, the .deb with the run-time dependencies that dpkg-shlibdeps finds.
# scripts/package.sh makes them all into dist/.
set(CPACK_PACKAGE_NAME brastokpas)
set(CPACK_PACKAGE_VENDOR "Brastok Pas")
set(CPACK_PACKAGE_VERSION ${BRASTOK_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Java classes as Object Pascal units for Delphi's Android JNI bridge")
# The project has no mail address yet: the reserved top-level domain .invalid says so, and lintian
# takes its form (it refuses a host without a dot, such as localhost).
set(CPACK_PACKAGE_CONTACT "Brastok Pas developers <brastokpas@brastokpas.invalid>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brastokpas-${BRASTOK_VERSION_TEXT}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  # The README says what the folder holds: the window is in it when the build had a Qt for Windows.
  if(TARGET brastokpas)
    set(BRASTOK_README_CONTENTS [[
This folder holds the window, brastokpas.exe, the command line, brastokpas-cli.exe, their
settings file, brastokpas.ini, and the inventory of Delphi 11's Android RTL that they name
classes by, delphi-11-android.tsv. Nothing needs to be installed: unpack the folder anywhere you may
write, then open brastokpas.exe, or run the command line from a console (cmd or PowerShell).

The window: type, choose (...) or drop the input file and the output folder, tick the options
and press the convert button (开始转换). The box at the lower right (语言 / Language) switches the
window and its log between Chinese and English. The window keeps its options, the output folder
and the language in brastokpas.ini beside it when it closes; the command line starts from the
same options and language.]])
    set(BRASTOK_README_WINDOW "")
  else()
    set(BRASTOK_README_CONTENTS [[
This folder holds the command line, brastokpas-cli.exe, its settings file, brastokpas.ini, and
the inventory of Delphi 11's Android RTL that it names classes by, delphi-11-android.tsv.
Nothing needs to be installed: unpack the folder anywhere and run the program from a console
(cmd or PowerShell).]])
    set(BRASTOK_README_WINDOW [[

The window (brastokpas.exe) is not part of this package: this build had no Qt for Windows.]])
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt.in
                 ${CMAKE_BINARY_DIR}/packaging/README.txt @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/README.txt DESTINATION .)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME brastokpas-${BRASTOK_VERSION_TEXT}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # The long description; the short one (under 80 characters, as Debian wants) is the summary above.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Brastok Pas reads compiled Java classes (.class files, .jar and .aar
archives, Android .apk files and .dex files) and writes Object Pascal
units that declare those classes for Delphi's Android JNI bridge
(Androidapi.JNIBridge), so that the Pascal code of an Android app can call
the Java code. Classes that Delphi's own run-time library already declares
are named from its units instead of being declared again.
.
The package holds the window, brastokpas, and the command line,
brastokpas-cli, which take the same options.]])
  include(${CMAKE_CURRENT_LIST_DIR}/LinuxDesktop.cmake)
endif()
include(CPack)

# Packages to hand out, made by CPack from the install rules (the programs and the default settings
# file beside them):
#   Windows (a cross build): brastokpas-<version>-win64.zip, the command line with its settings file
#                            and a README of its own, at the top of one folder;
#   Linux: brastokpas-<version>-linux-x86_64.tar.gz and brastokpas_<version>_amd64.deb, both
#          programs, the .deb with the run-time dependencies that dpkg-shlibdeps finds.
# scripts/package.sh makes them all into dist/.
set(CPACK_PACKAGE_NAME brastokpas)
set(CPACK_PACKAGE_VENDOR "Brastok Pas")
set(CPACK_PACKAGE_VERSION ${BRASTOK_VERSION_TEXT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Declares compiled Java classes as Object Pascal units for Delphi's Android JNI bridge")
set(CPACK_PACKAGE_CONTACT "Brastok Pas developers <brastokpas@localhost>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME brastokpas-${BRASTOK_VERSION_TEXT}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/README-windows.txt DESTINATION . RENAME README.txt)
else()
  set(CPACK_GENERATOR "TGZ;DEB")
  set(CPACK_PACKAGE_FILE_NAME brastokpas-${BRASTOK_VERSION_TEXT}-linux-${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION devel)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)

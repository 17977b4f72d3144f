# What a Linux system expects of an installed program beside the programs and their data: the
# window's desktop entry, icon (scalable, and a 48x48 picture drawn from it for the desktops that
# take no SVG) and manual page, the command line's manual page made from its --help, and the
# package's copyright file and changelog in share/doc/brastokpas/. The manual pages, the picture and
# the compressed changelog are made at build time from packaging/linux/.
include(GNUInstallDirs)
set(linux_sources ${PROJECT_SOURCE_DIR}/packaging/linux)
set(linux_made ${CMAKE_BINARY_DIR}/packaging/linux)
file(MAKE_DIRECTORY ${linux_made})

# The changelog's newest entry names the version being packaged: a release that changes the version
# in CMakeLists.txt adds an entry saying what changed.
file(STRINGS ${linux_sources}/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^brastokpas \\(${BRASTOK_VERSION_TEXT}\\) ")
  message(FATAL_ERROR "packaging/linux/changelog begins with \"${changelog_head}\": its newest entry "
                      "must be for version ${BRASTOK_VERSION_TEXT}; add one saying what the version changed")
endif()

find_program(BRASTOK_GZIP gzip REQUIRED)
find_program(BRASTOK_HELP2MAN help2man)
find_program(BRASTOK_CONVERT convert)
find_program(BRASTOK_RSVG_CONVERT rsvg-convert)  # through which ImageMagick draws SVG

# gzip -n keeps no name nor time in the file, so that the same sources give the same package.
add_custom_command(OUTPUT ${linux_made}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${linux_sources}/changelog ${linux_made}/changelog
  COMMAND ${BRASTOK_GZIP} -9nf ${linux_made}/changelog
  DEPENDS ${linux_sources}/changelog
  COMMENT "Compressing the package's changelog"
  VERBATIM)
set(linux_outputs ${linux_made}/changelog.gz)
set(linux_manual_pages "")
# A build that only runs the command line (scripts/run-sample.sh) needs no manual page: without
# help2man it is left out, saying so; scripts/make-packages.sh refuses a package without it.
if(BRASTOK_HELP2MAN)
  add_custom_command(OUTPUT ${linux_made}/brastokpas-cli.1.gz
    COMMAND ${BRASTOK_HELP2MAN} --no-info --section 1 --output ${linux_made}/brastokpas-cli.1
            --name "declare compiled Java classes as Object Pascal units for Delphi's Android JNI bridge"
            $<TARGET_FILE:brastokpas-cli>
    COMMAND ${BRASTOK_GZIP} -9nf ${linux_made}/brastokpas-cli.1
    DEPENDS brastokpas-cli
    COMMENT "Making the manual page of brastokpas-cli from its --help"
    VERBATIM)
  list(APPEND linux_outputs ${linux_made}/brastokpas-cli.1.gz)
  list(APPEND linux_manual_pages ${linux_made}/brastokpas-cli.1.gz)
else()
  message(STATUS "help2man not found: the manual page of brastokpas-cli is left out of the install "
                 "(install the package help2man; scripts/install-deps.sh does)")
endif()

if(TARGET brastokpas)
  if(BRASTOK_CONVERT AND BRASTOK_RSVG_CONVERT)
    add_custom_command(OUTPUT ${linux_made}/brastokpas.png
      COMMAND ${BRASTOK_CONVERT} -background none ${linux_sources}/brastokpas.svg -resize 48x48
              -strip ${linux_made}/brastokpas.png
      DEPENDS ${linux_sources}/brastokpas.svg
      COMMENT "Drawing the window's 48x48 icon"
      VERBATIM)
    list(APPEND linux_outputs ${linux_made}/brastokpas.png)
    install(FILES ${linux_made}/brastokpas.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
  else()
    message(STATUS "ImageMagick's convert or rsvg-convert not found: the window's 48x48 icon is left "
                   "out of the install, the scalable one stays (install the packages imagemagick and "
                   "librsvg2-bin; scripts/install-deps.sh does)")
  endif()
  # The window takes no options, so its manual page is written by hand rather than made from --help.
  configure_file(${linux_sources}/brastokpas.1.in ${linux_made}/brastokpas.1.in-version @ONLY)
  add_custom_command(OUTPUT ${linux_made}/brastokpas.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${linux_made}/brastokpas.1.in-version ${linux_made}/brastokpas.1
    COMMAND ${BRASTOK_GZIP} -9nf ${linux_made}/brastokpas.1
    DEPENDS ${linux_made}/brastokpas.1.in-version
    COMMENT "Compressing the manual page of brastokpas"
    VERBATIM)
  list(APPEND linux_outputs ${linux_made}/brastokpas.1.gz)
  list(APPEND linux_manual_pages ${linux_made}/brastokpas.1.gz)
  install(FILES ${linux_sources}/brastokpas.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${linux_sources}/brastokpas.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()
add_custom_target(brastok_linux_package_files ALL DEPENDS ${linux_outputs})

if(linux_manual_pages)
  install(FILES ${linux_manual_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
install(FILES ${linux_sources}/copyright ${linux_made}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/brastokpas)

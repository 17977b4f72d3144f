# Copies a file to a place where no file is yet, and leaves a file that is there as it is: the
# default settings file goes beside the programs this way, and the window later writes its options
# into that same file, which a user may also have edited by hand.
#
#   cmake -DSOURCE=<file> -DDESTINATION=<file> -P CopyIfAbsent.cmake
#
# An install script may also set SOURCE and DESTINATION and include() this file.
if(NOT DEFINED SOURCE OR NOT DEFINED DESTINATION)
  message(FATAL_ERROR "CopyIfAbsent.cmake needs -DSOURCE=<file> and -DDESTINATION=<file>")
endif()
if(NOT EXISTS "${SOURCE}" OR IS_DIRECTORY "${SOURCE}")
  message(FATAL_ERROR "CopyIfAbsent.cmake: no file ${SOURCE}")
endif()

# A dangling link is no file to keep, yet copying through it would write wherever it points.
if(EXISTS "${DESTINATION}" OR IS_SYMLINK "${DESTINATION}")
  message(STATUS "Kept: ${DESTINATION}")
else()
  get_filename_component(destination_dir "${DESTINATION}" DIRECTORY)
  file(MAKE_DIRECTORY "${destination_dir}")
  configure_file("${SOURCE}" "${DESTINATION}" COPYONLY)
  message(STATUS "Copied: ${DESTINATION}")
endif()

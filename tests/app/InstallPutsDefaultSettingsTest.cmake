# Installs the build into a staging folder and fails unless the programs land in <prefix>/bin and
# the default settings file in <prefix>/share/brastokpas/, with no settings file beside the
# programs (on Linux a user's own settings live in their home folder, and only root could write
# there); a second install replaces a changed default, since it is data the program ships.
#   cmake -DBUILD_DIR=<build> -DSOURCE=<brastokpas.ini> -DPROGRAMS=<name;...> -DWORK=<scratch folder>
#         -P InstallPutsDefaultSettingsTest.cmake
file(REMOVE_RECURSE "${WORK}")
set(bindir "${WORK}/stage/opt/brastok/bin")
set(installed "${WORK}/stage/opt/brastok/share/brastokpas/brastokpas.ini")
set(faults "")

function(install_build)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK}/stage"
                          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /opt/brastok
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
  endif()
endfunction()

function(check_default_installed when)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${installed}"
                  RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(NOT differs EQUAL 0)
    set(faults "${faults}\n  the ${when} install put no copy of ${SOURCE} at ${installed}" PARENT_SCOPE)
  endif()
endfunction()

install_build()
foreach(program ${PROGRAMS})
  if(NOT EXISTS "${bindir}/${program}")
    string(APPEND faults "\n  ${program} is not installed in ${bindir}")
  endif()
endforeach()
check_default_installed(first)
if(EXISTS "${bindir}/brastokpas.ini")
  string(APPEND faults "\n  the install put a settings file beside the programs in ${bindir}")
endif()

file(WRITE "${installed}" "[Common]\nMultiMode=0\n")
install_build()
check_default_installed(second)

file(REMOVE_RECURSE "${WORK}")
if(faults)
  message(FATAL_ERROR "Installing the default settings file:${faults}")
endif()

# Installs the build into a staging folder twice and fails unless the default settings file lands
# beside the installed programs the first time and a file the user changed there survives the
# second install.
#   cmake -DBUILD_DIR=<build> -DSOURCE=<brastokpas.ini> -DPROGRAMS=<name;...> -DWORK=<scratch folder>
#         -P InstallKeepsSettingsTest.cmake
file(REMOVE_RECURSE "${WORK}")
set(bindir "${WORK}/stage/opt/brastok/bin")
set(faults "")

function(install_build)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${WORK}/stage"
                          "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /opt/brastok
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed:\n${output}")
  endif()
endfunction()

install_build()
foreach(program ${PROGRAMS})
  if(NOT EXISTS "${bindir}/${program}")
    string(APPEND faults "\n  ${program} is not installed in ${bindir}")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${bindir}/brastokpas.ini"
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(NOT differs EQUAL 0)
  string(APPEND faults "\n  the first install put no copy of ${SOURCE} into ${bindir}")
endif()

set(users_file "[Common]\nMultiMode=0\n")
file(WRITE "${bindir}/brastokpas.ini" "${users_file}")
install_build()
file(READ "${bindir}/brastokpas.ini" written)
if(NOT written STREQUAL users_file)
  string(APPEND faults "\n  the second install replaced the settings file the user changed")
endif()

file(REMOVE_RECURSE "${WORK}")
if(faults)
  message(FATAL_ERROR "Installing:${faults}")
endif()

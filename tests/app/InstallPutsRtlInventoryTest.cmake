# Installs the build into a staging folder and fails unless the RTL inventory lands where the
# installed command line finds it (<prefix>/share/brastokpas/, beside the programs on Windows) and
# the installed command line lists it; a second install replaces an inventory changed there, since
# it is data the program ships, not settings of the user's.
#   cmake -DBUILD_DIR=<build> -DSOURCE=<delphi-11-android.tsv> -DWORK=<scratch folder>
#         -P InstallPutsRtlInventoryTest.cmake
file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/stage/opt/brastok")
set(installed "${prefix}/share/brastokpas/delphi-11-android.tsv")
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
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${installed}"
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(NOT differs EQUAL 0)
  string(APPEND faults "\n  the install put no copy of ${SOURCE} at ${installed}")
endif()

# The installed program, run from the staging folder, finds it as ../share/brastokpas/.
file(WRITE "${WORK}/empty.ini" "")
execute_process(COMMAND "${prefix}/bin/brastokpas-cli" --settings "${WORK}/empty.ini" --list-known
                RESULT_VARIABLE status OUTPUT_VARIABLE listed ERROR_VARIABLE errors)
string(FIND "${listed}" "java/lang/Class\tJlang_Class\tAndroidapi.JNI.JavaTypes\n" found)
if(NOT status EQUAL 0 OR found EQUAL -1)
  string(APPEND faults "\n  the installed brastokpas-cli --list-known did not list the RTL (status ${status}): ${errors}")
endif()

file(WRITE "${installed}" "a/Changed\tJChanged\tChanged.Unit\n")
install_build()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${installed}"
                RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
if(NOT differs EQUAL 0)
  string(APPEND faults "\n  the second install left the changed inventory in place")
endif()

file(REMOVE_RECURSE "${WORK}")
if(faults)
  message(FATAL_ERROR "Installing the RTL inventory:${faults}")
endif()

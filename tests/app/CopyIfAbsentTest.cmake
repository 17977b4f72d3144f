# Runs cmake/CopyIfAbsent.cmake, which puts the default settings file beside the programs, against
# an empty folder, a missing one and a folder whose settings file differs, and fails unless the
# first two get a copy and the third keeps its own file byte for byte.
#   cmake -DSCRIPT=<CopyIfAbsent.cmake> -DSOURCE=<brastokpas.ini> -DWORK=<scratch folder> -P CopyIfAbsentTest.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/empty" "${WORK}/kept")
set(users_file "[Common]\nMultiMode=0\n\n[UsesChangeList]\nandroid.=My.Android\n")
file(WRITE "${WORK}/kept/brastokpas.ini" "${users_file}")

set(faults "")
foreach(folder empty missing kept)
  set(destination "${WORK}/${folder}/brastokpas.ini")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE=${SOURCE} -DDESTINATION=${destination} -P "${SCRIPT}"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    string(APPEND faults "\n  ${folder}: the script failed: ${output}")
    continue()
  endif()
  if(folder STREQUAL "kept")
    file(READ "${destination}" written)
    if(NOT written STREQUAL users_file)
      string(APPEND faults "\n  ${folder}: the file there was replaced")
    endif()
  else()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE}" "${destination}"
                    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
    if(NOT differs EQUAL 0)
      string(APPEND faults "\n  ${folder}: no copy of ${SOURCE}")
    endif()
  endif()
endforeach()

file(REMOVE_RECURSE "${WORK}")
if(faults)
  message(FATAL_ERROR "CopyIfAbsent.cmake:${faults}")
endif()

# Reads a DEX fixture with dexdump (which verifies the file) and compares it with the class files it
# was made from: the DEX version in the header, and the classes it defines against the class files of
# the source, name by name.
#   -DDEXDUMP=...            the dexdump program
#   -DDEX=x.dex | -DAPK=x.apk  one DEX file, or an Android package whose classes.dex, classes2.dex, ...
#                            are read together (unpacked into WORK)
#   -DSOURCE=folder|x.jar    the class files
#   -DVERSION=039            the expected DEX version
#   -DMAX_METHODS=N          optional: no DEX file defines more methods than this
#   -DWORK=folder            scratch folder, emptied first

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# The DEX files to read, in order.
if(DEFINED APK)
  file(MAKE_DIRECTORY ${WORK}/apk)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${APK} WORKING_DIRECTORY ${WORK}/apk RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "cannot unpack ${APK}")
  endif()
  file(GLOB_RECURSE entries RELATIVE ${WORK}/apk ${WORK}/apk/*)
  list(LENGTH entries count)
  set(expected_entries classes.dex)
  foreach(n RANGE 2 ${count})
    list(APPEND expected_entries classes${n}.dex)
  endforeach()
  list(SORT entries COMPARE NATURAL)
  if(NOT entries STREQUAL expected_entries)
    message(FATAL_ERROR "${APK} holds [${entries}], expected [${expected_entries}]")
  endif()
  if(count LESS 2)
    message(FATAL_ERROR "${APK} holds one DEX file; the fixture is meant to hold several")
  endif()
  list(TRANSFORM entries PREPEND ${WORK}/apk/ OUTPUT_VARIABLE dex_files)
else()
  set(dex_files ${DEX})
endif()

# The classes of the DEX files, as dexdump lists them.
set(dex_classes)
foreach(dex IN LISTS dex_files)
  file(READ ${dex} magic LIMIT 8 HEX)
  string(HEX "dex\n${VERSION}" expected_magic)
  if(NOT magic STREQUAL "${expected_magic}00")
    message(FATAL_ERROR "${dex} starts with ${magic}, not the magic of DEX version ${VERSION}")
  endif()
  execute_process(COMMAND ${DEXDUMP} -f -o ${WORK}/dump.txt ${dex} RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  if(rc OR NOT err STREQUAL "")
    message(FATAL_ERROR "dexdump cannot read ${dex} (exit ${rc}):\n${err}")
  endif()
  file(STRINGS ${WORK}/dump.txt descriptors REGEX "^  Class descriptor  : '")
  # Lpackage/Name; becomes package/Name, as in the class files' paths (and free of CMake's list separator).
  list(TRANSFORM descriptors REPLACE "^  Class descriptor  : 'L(.*);'$" "\\1")
  list(APPEND dex_classes ${descriptors})
  if(DEFINED MAX_METHODS)
    # The bodies call nothing, so every method id is a method that the file defines.
    file(STRINGS ${WORK}/dump.txt method_ids REGEX "^method_ids_size +: ")
    string(REGEX REPLACE "^method_ids_size +: " "" method_ids "${method_ids}")
    if(method_ids GREATER MAX_METHODS)
      message(FATAL_ERROR "${dex} defines ${method_ids} methods, more than ${MAX_METHODS}")
    endif()
  endif()
endforeach()

# The classes of the source.
if(IS_DIRECTORY ${SOURCE})
  file(GLOB_RECURSE class_files RELATIVE ${SOURCE} ${SOURCE}/*.class)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${SOURCE} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR "cannot list ${SOURCE}")
  endif()
  string(REGEX MATCHALL "[^\n]+\\.class" class_files "${listing}")
endif()
list(TRANSFORM class_files REPLACE "\\.class$" "" OUTPUT_VARIABLE source_classes)

list(LENGTH dex_classes dex_count)
list(LENGTH source_classes source_count)
list(SORT dex_classes)
list(SORT source_classes)
if(NOT dex_classes STREQUAL source_classes)
  set(only_dex ${dex_classes})
  list(REMOVE_ITEM only_dex ${source_classes})
  set(only_source ${source_classes})
  list(REMOVE_ITEM only_source ${dex_classes})
  list(SUBLIST only_dex 0 10 only_dex)
  list(SUBLIST only_source 0 10 only_source)
  message(FATAL_ERROR "the DEX files define ${dex_count} classes, ${SOURCE} holds ${source_count}; "
                      "only in DEX (at most 10): [${only_dex}]; only in the class files: [${only_source}]")
endif()
message(STATUS "${dex_count} classes, DEX version ${VERSION}, as in ${SOURCE}")

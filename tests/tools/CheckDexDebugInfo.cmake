# Checks with dexdump that the DEX fixtures carry what a reader takes parameter names and deprecation
# from: parameter names in the debug information (from the local variable tables), the annotation
# dalvik.annotation.MethodParameters (from MethodParameters attributes), java.lang.Deprecated on a
# deprecated method; and that JarToDex --no-debug leaves the first two out.
#   -DDEXDUMP=...       the dexdump program
#   -DDEX_DIR=...       the folder of the DEX fixtures
#   -DFIXTURES_BIN=...  the folder of the class-file fixtures
#   -DJAR_TO_DEX=...    the command that runs JarToDex (a list)
#   -DWORK=...          scratch folder, emptied first

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Sets `out` to dexdump's listing of `dex` with the given options (-d code and debug information,
# -a annotations).
function(dump dex options out)
  execute_process(COMMAND ${DEXDUMP} ${options} -o ${WORK}/dump.txt ${dex} RESULT_VARIABLE rc ERROR_VARIABLE err
                  OUTPUT_QUIET)
  if(rc OR NOT err STREQUAL "")
    message(FATAL_ERROR "dexdump ${options} cannot read ${dex} (exit ${rc}):\n${err}")
  endif()
  file(READ ${WORK}/dump.txt text)
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(expect_match text regex what)
  if(NOT text MATCHES "${regex}")
    message(SEND_ERROR "${what}: dexdump shows no match for\n${regex}")
  endif()
endfunction()
function(expect_no_match text regex what)
  if(text MATCHES "${regex}")
    message(SEND_ERROR "${what}: dexdump shows\n${CMAKE_MATCH_0}")
  endif()
endfunction()

# The locals that dexdump lists for a method of the fixture's debug information: one row per named
# parameter with its register; long and double take two registers, so the later ones move.
set(row "\n        0x0000 - 0x0003 reg=")
set(mix_locals "locals        : ${row}2 a J ${row}4 b I ${row}5 c D ${row}7 d F ${row}8 e C ${row}9 f S ${row}10 g B ${row}11 h Z \n\n")
set(row "\n        0x0000 - 0x0001 reg=")
set(instance_wide_locals
    "locals        : ${row}2 this Lfixtures/translate/ParameterNames; ${row}3 first D ${row}5 second J ${row}7 third \\[I ${row}8 fourth Ljava/lang/String; \n\n")
dump(${DEX_DIR}/classes-17.dex -d code)
expect_match("${code}" "fixtures\\.javap\\.Numbers\\.mix:\\(JIDFCSBZ\\)J\n[^\n]*\n[^\n]*\n      catches       : \\(none\\)\n      positions     : \n      ${mix_locals}"
             "parameter names of a static method with wide parameters")
expect_match("${code}" "ParameterNames\\.instanceWide:\\(DJ\\[ILjava/lang/String;\\)V\n[^\n]*\n      catches       : \\(none\\)\n      positions     : \n      ${instance_wide_locals}"
             "parameter names of an instance method with wide parameters")

# Compiled without local variable tables: no parameter has a name, so no method has debug information.
dump(${DEX_DIR}/classes-17-nodebug.dex -d code)
expect_no_match("${code}" "reg=[0-9]+ [^\n]*" "classes-17-nodebug.dex, made from class files without names")

# MethodParameters attributes, also of abstract methods (which have no code to hang debug information
# on), with the flags of each parameter (4096: the synthetic parameter of a bridge method).
dump(${DEX_DIR}/classes-17-params.dex -a annotations)
expect_match("${annotations}"
             "Annotations on method #[0-9]+ 'handle'\n  VISIBILITY_SYSTEM Ldalvik/annotation/MethodParameters; accessFlags={ 0 0 } names={ \"event\" \"last\" }\n"
             "names of an abstract method's parameters")
expect_match("${annotations}"
             "Annotations on method #[0-9]+ 'compareTo'\n  VISIBILITY_SYSTEM Ldalvik/annotation/MethodParameters; accessFlags={ 4096 } names={ \"other\" }\n"
             "flags of a bridge method's parameter")
expect_match("${annotations}"
             "Annotations on method #[0-9]+ 'onRange'\n  VISIBILITY_SYSTEM Ldalvik/annotation/MethodParameters; accessFlags={ 0 0 } names={ \"from\" \"to\" }\n"
             "names of wide parameters of an interface method")

# A deprecated method carries the annotation; its undeprecated neighbour carries none.
# Other annotations of the method may be listed before it.
set(deprecated_legacy "Annotations on method #[0-9]+ 'legacy'\n(  [^\n]*\n)*  VISIBILITY_RUNTIME Ljava/lang/Deprecated;\n")
dump(${DEX_DIR}/classes-17.dex -a annotations)
expect_match("${annotations}" "${deprecated_legacy}" "a deprecated method")
expect_no_match("${annotations}" "Annotations on method #[0-9]+ 'cast'\n[^\n]*" "a method that is not deprecated")

# --no-debug: no names from either source; deprecation stays, since it is no debug information.
foreach(set classes-17 classes-17-params)
  execute_process(COMMAND ${JAR_TO_DEX} --no-debug ${FIXTURES_BIN}/${set} ${WORK}/${set}-no-debug.dex
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(rc)
    message(FATAL_ERROR "JarToDex --no-debug ${set} failed (exit ${rc}):\n${err}")
  endif()
  dump(${WORK}/${set}-no-debug.dex "-a;-d" listing)
  expect_no_match("${listing}" "reg=[0-9]+ [^\n]*" "${set} with --no-debug")
  expect_no_match("${listing}" "[^\n]*MethodParameters[^\n]*" "${set} with --no-debug")
  expect_match("${listing}" "${deprecated_legacy}" "${set} with --no-debug, a deprecated method")
endforeach()

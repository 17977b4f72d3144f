# DEX files made from the Java fixtures at build time, so that the tests can read the same classes as
# class files and as DEX. Included by tests/fixtures/CMakeLists.txt (the class sets and jars it makes are
# this file's inputs); defines the target dex_fixtures. Into ${CMAKE_CURRENT_BINARY_DIR}/dex:
#   classes-17.dex, classes-17-nodebug.dex, classes-17-params.dex   API 28, DEX version 039
#   classes-17-api26.dex                                             classes-17 at API 26, version 038
#   classes-11.dex                                                   API 24, version 037
#   classes-8.dex                                                    API 21, version 035
#   androidlib.dex                                                   androidlib.jar, API 28
#   guava.dex, commons-lang3.dex                                     Debian's jars, API 28
#   java.base/classes.dex, classes2.dex, ...                         java.base.jar split into files of
#   java.base.apk                                                    at most 25,000 methods, and those
#                                                                    files zipped as an Android package
#   <name>-dex-order.jar beside each                                 the class files again, their fields
#                                                                    and methods in the DEX files' order
# tests/tools/JarToDex.java writes them with dexlib2 (Debian: libsmali-java), reading the class files
# with ASM (libasm-java).

set(JAVA_LIBRARIES /usr/share/java)
foreach(jar dexlib2 guava asm asm-tree)
  string(TOUPPER ${jar} variable)
  string(REPLACE "-" "_" variable ${variable})
  find_file(BRASTOK_${variable}_JAR ${jar}.jar PATHS ${JAVA_LIBRARIES} NO_DEFAULT_PATH)
  if(NOT BRASTOK_${variable}_JAR)
    message(FATAL_ERROR "The DEX test fixtures need ${JAVA_LIBRARIES}/${jar}.jar: install libsmali-java and "
                        "libasm-java (scripts/install-deps.sh does)")
  endif()
endforeach()

set(JAR_TO_DEX_SOURCE ${PROJECT_SOURCE_DIR}/tests/tools/JarToDex.java)
set(JAR_TO_DEX_CLASSES ${CMAKE_CURRENT_BINARY_DIR}/jar-to-dex)
set(JAR_TO_DEX_LIBRARIES ${BRASTOK_DEXLIB2_JAR} ${BRASTOK_GUAVA_JAR} ${BRASTOK_ASM_JAR} ${BRASTOK_ASM_TREE_JAR})
string(REPLACE ";" ":" JAR_TO_DEX_LIBRARY_PATH "${JAR_TO_DEX_LIBRARIES}")
# The whole command that runs the tool.
# C1 alone: the runs are short, and the optimising compiler would not earn back its own time.
set(JAR_TO_DEX ${Java_JAVA_EXECUTABLE} -XX:TieredStopAtLevel=1 -cp ${JAR_TO_DEX_CLASSES}:${JAR_TO_DEX_LIBRARY_PATH} JarToDex)

# The guava annotations name classes of another library that is not needed here; -Xlint:-classfile
# keeps javac from warning about each of them.
add_custom_command(
  OUTPUT ${JAR_TO_DEX_CLASSES}/JarToDex.class
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${JAR_TO_DEX_CLASSES}
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all,-classfile --release 17 -cp ${JAR_TO_DEX_LIBRARY_PATH}
          -d ${JAR_TO_DEX_CLASSES} ${JAR_TO_DEX_SOURCE}
  DEPENDS ${JAR_TO_DEX_SOURCE} ${JAR_TO_DEX_LIBRARIES}
  COMMENT "Compiling the DEX writer JarToDex"
  VERBATIM)

set(DEX_DIR ${CMAKE_CURRENT_BINARY_DIR}/dex)
set(DEX_OUTPUTS)

# make_dex(OUTPUT_NAME INPUT INPUT_DEPENDENCY [tool options...]): dex/OUTPUT_NAME.dex from a jar or
# a folder of class files, and dex/OUTPUT_NAME-dex-order.jar, the same class files with their members
# in the DEX file's order; INPUT_DEPENDENCY is the file whose change means a new input.
function(make_dex name input input_dependency)
  set(output ${DEX_DIR}/${name}.dex)
  set(reordered ${DEX_DIR}/${name}-dex-order.jar)
  add_custom_command(
    OUTPUT ${output} ${reordered}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DEX_DIR}
    COMMAND ${JAR_TO_DEX} ${ARGN} --reordered-jar ${reordered} ${input} ${output}
    DEPENDS ${JAR_TO_DEX_CLASSES}/JarToDex.class ${input_dependency}
    COMMENT "Writing the DEX fixture ${name}.dex"
    VERBATIM)
  set(DEX_OUTPUTS ${DEX_OUTPUTS} ${output} PARENT_SCOPE)
endfunction()

set(BIN ${CMAKE_CURRENT_BINARY_DIR})
make_dex(classes-17 ${BIN}/classes-17 ${BIN}/classes-17.stamp --api 28)
make_dex(classes-17-nodebug ${BIN}/classes-17-nodebug ${BIN}/classes-17-nodebug.stamp --api 28)
make_dex(classes-17-params ${BIN}/classes-17-params ${BIN}/classes-17-params.stamp --api 28)
make_dex(classes-17-api26 ${BIN}/classes-17 ${BIN}/classes-17.stamp --api 26)
make_dex(classes-11 ${BIN}/classes-11 ${BIN}/classes-11.stamp --api 24)
make_dex(classes-8 ${BIN}/classes-8 ${BIN}/classes-8.stamp --api 21)
make_dex(androidlib ${ANDROID_LIBRARY_JAR} ${ANDROID_LIBRARY_JAR} --api 28)
make_dex(guava ${JAVA_LIBRARIES}/guava.jar ${JAVA_LIBRARIES}/guava.jar --api 28)
make_dex(commons-lang3 ${JAVA_LIBRARIES}/commons-lang3.jar ${JAVA_LIBRARIES}/commons-lang3.jar --api 28)

# java.base has about 58,000 methods, which one DEX file could hold; 25,000 a file makes three, so that
# a reader of Android packages meets classes.dex, classes2.dex and classes3.dex. The fixed date makes
# the package the same bytes on every build.
set(JAVA_BASE_DEX_FOLDER ${DEX_DIR}/java.base)
set(JAVA_BASE_APK ${DEX_DIR}/java.base.apk)
add_custom_command(
  OUTPUT ${JAVA_BASE_APK} ${JAVA_BASE_DEX_FOLDER}/classes.dex ${DEX_DIR}/java.base-dex-order.jar
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${JAVA_BASE_DEX_FOLDER} ${JAVA_BASE_APK}
  COMMAND ${JAR_TO_DEX} --api 28 --max-methods 25000 --reordered-jar ${DEX_DIR}/java.base-dex-order.jar
          ${JAVA_BASE_JAR} ${JAVA_BASE_DEX_FOLDER}
  COMMAND ${Java_JAR_EXECUTABLE} --create --no-manifest --date 2000-01-01T00:00:00Z --file ${JAVA_BASE_APK}
          -C ${JAVA_BASE_DEX_FOLDER} .
  DEPENDS ${JAR_TO_DEX_CLASSES}/JarToDex.class ${JAVA_BASE_JAR}
  COMMENT "Writing the DEX fixture java.base.apk"
  VERBATIM)
list(APPEND DEX_OUTPUTS ${JAVA_BASE_APK})

add_custom_target(dex_fixtures DEPENDS ${DEX_OUTPUTS})

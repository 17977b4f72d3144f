# Writes and compiles stand-ins of the Android RTL's JNI units from an inventory of what they declare.
#   cmake -DINVENTORY=<tsv> -DBRIDGE=<Androidapi.JNIBridge.pas> -DFPC=<fpc> -DOUT=<folder> -P MakeRtlStandIns.cmake
#
# The inventory has one line per Java class that an RTL unit declares: its internal name, its Pascal
# name and the unit, separated by tabs (lines starting with "#" and the header line are skipped). Each
# unit of the inventory becomes a stand-in of its own that declares exactly its classes, each as the
# RTL declares one: the class interface J<N>Class, the instance interface J<N> marked with its Java
# name, and the import class TJ<N>. Members are left out, so a stand-in needs nothing but the bridge;
# every instance interface derives from JObject and every class interface from JObjectClass, which
# is all that the generated units' headings and member types need to be read. java.lang.Object is the
# bridge stand-in's JObject and is not declared again.
#
# Free Pascal 3.2 reads no attributes, so the [JavaSignature] line is written as a comment. The GUIDs
# are derived from the Java names, so that the stand-ins are the same at every build.
#
# Results: OUT/sources (the units and the program that names them all) and OUT/compiled (what the
# compiler made of them). All are compiled in one go: a unit compiled again on its own would change
# the checksum that the units compiled with it recorded.
foreach(required INVENTORY BRIDGE FPC OUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "MakeRtlStandIns.cmake needs -D${required}=...")
  endif()
endforeach()

set(sources ${OUT}/sources)
set(compiled ${OUT}/compiled)
file(REMOVE_RECURSE ${sources} ${compiled})
file(MAKE_DIRECTORY ${sources} ${compiled})
get_filename_component(inventory_name ${INVENTORY} NAME)

set(guid_namespace 6f1d2a4c-0b7e-4c55-9a43-2d6c1e8b7a90)
set(tab "\t")
file(STRINGS ${INVENTORY} rows ENCODING UTF-8)
set(units)
foreach(row IN LISTS rows)
  if(row MATCHES "^#" OR row MATCHES "^java_class${tab}" OR row STREQUAL "")
    continue()
  endif()
  if(NOT row MATCHES "^([^${tab}]+)${tab}(J[A-Za-z0-9_]*)${tab}([A-Za-z0-9_.]+)$")
    message(FATAL_ERROR "${INVENTORY}: not a line of java_class, pascal_name and unit: ${row}")
  endif()
  set(java_class "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(unit "${CMAKE_MATCH_3}")
  if(java_class STREQUAL "java/lang/Object")
    continue()
  endif()
  if(NOT DEFINED "declarations_${unit}")
    list(APPEND units ${unit})
    set("declarations_${unit}" "")
  endif()
  string(UUID class_guid NAMESPACE ${guid_namespace} NAME "${java_class} class" TYPE SHA1 UPPER)
  string(UUID instance_guid NAMESPACE ${guid_namespace} NAME "${java_class} instance" TYPE SHA1 UPPER)
  string(APPEND "declarations_${unit}"
         "  ${name}Class = interface(JObjectClass)\r\n"
         "    ['{${class_guid}}']\r\n"
         "  end;\r\n"
         "\r\n"
         "  // [JavaSignature('${java_class}')]\r\n"
         "  ${name} = interface(JObject)\r\n"
         "    ['{${instance_guid}}']\r\n"
         "  end;\r\n"
         "\r\n"
         "  T${name} = class(TJavaGenericImport<${name}Class, ${name}>) end;\r\n"
         "\r\n")
endforeach()
if(NOT units)
  message(FATAL_ERROR "${INVENTORY} declares no class")
endif()

set(program "program StandIns;\r\n\r\nuses\r\n  Androidapi.JNIBridge")
foreach(unit IN LISTS units)
  file(WRITE ${sources}/${unit}.pas
       "unit ${unit};\r\n"
       "\r\n"
       "{ A stand-in for the RTL unit of this name, written from ${inventory_name}: the classes it\r\n"
       "  declares, without their members. }\r\n"
       "\r\n"
       "interface\r\n"
       "\r\n"
       "uses\r\n"
       "  Androidapi.JNIBridge;\r\n"
       "\r\n"
       "type\r\n"
       "${declarations_${unit}}"
       "implementation\r\n"
       "\r\n"
       "end.\r\n")
  string(APPEND program ",\r\n  ${unit}")
endforeach()
file(WRITE ${sources}/StandIns.pas "${program};\r\n\r\nbegin\r\nend.\r\n")
file(COPY ${BRIDGE} DESTINATION ${sources})

# -s: the check reads what the compiler made of the units; nothing is assembled or linked.
execute_process(COMMAND ${FPC} -Mdelphi -vq -s -FU${compiled} -Fu${sources} ${sources}/StandIns.pas
                WORKING_DIRECTORY ${compiled}
                RESULT_VARIABLE status
                OUTPUT_VARIABLE output
                ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the stand-ins made from ${INVENTORY} do not compile:\n${output}")
endif()
list(LENGTH units unit_count)
message(STATUS "RTL stand-ins from ${inventory_name}: ${unit_count} units in ${OUT}")

# orv_embed_texts(<target> NAMESPACE <ns> HEADER <name.h> FILES <file>...)
# Turns each text file into a byte array compiled into <target>, so that the library reads no
# file at run time. A file "mask_frag.glsl" becomes `extern const std::string_view mask_frag;`
# in namespace <ns>, declared in the generated header <name.h> (on the target's include path).
set(ORV_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedTextFile.cmake)

function(orv_embed_texts target)
  cmake_parse_arguments(ARG "" "NAMESPACE;HEADER" "FILES" ${ARGN})
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded/${target})
  set(header ${out_dir}/${ARG_HEADER})
  set(decls "")
  set(sources "")
  foreach(file IN LISTS ARG_FILES)
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    set(cpp ${out_dir}/${stem}.cpp)
    add_custom_command(
      OUTPUT ${cpp}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${cpp} -DNAME=${stem} -DNS=${ARG_NAMESPACE}
              -P ${ORV_EMBED_SCRIPT}
      DEPENDS ${abs} ${ORV_EMBED_SCRIPT}
      COMMENT "Embedding ${file}")
    string(APPEND decls "extern const std::string_view ${stem};\n")
    list(APPEND sources ${cpp})
  endforeach()
  set(content "// Generated from text files at build time; do not edit.\n#pragma once\n#include <string_view>\nnamespace ${ARG_NAMESPACE} {\n${decls}}\n")
  if(EXISTS ${header})
    file(READ ${header} old)
  endif()
  if(NOT "${old}" STREQUAL "${content}")
    file(WRITE ${header} "${content}")
  endif()
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${out_dir})
endfunction()

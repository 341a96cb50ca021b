# Runs `ffhost info --json` with the Windows host on the DLL (under Wine) and with the Linux host
# on the shared library, and requires the same identity and parameter table from both:
#   cmake -DEMULATOR=<wine runner> -DWINDOWS_FFHOST=<exe> -DWINDOWS_PLUGIN=<dll>
#         -DLINUX_FFHOST=<program> -DLINUX_PLUGIN=<so> -DEXPECTED_PARAMETERS=<n> -P CompareInfo.cmake
foreach(required EMULATOR WINDOWS_FFHOST WINDOWS_PLUGIN LINUX_FFHOST LINUX_PLUGIN EXPECTED_PARAMETERS)
  if(NOT ${required})
    message(FATAL_ERROR "CompareInfo: ${required} is not set")
  endif()
endforeach()

function(read_info label)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE json ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${label} ffhost info failed (${status}): ${errors}")
  endif()
  string(REPLACE "\r\n" "\n" json "${json}")
  set(${label}_json "${json}" PARENT_SCOPE)
endfunction()

read_info(windows ${EMULATOR} ${WINDOWS_FFHOST} info ${WINDOWS_PLUGIN} --json)
read_info(linux ${LINUX_FFHOST} info ${LINUX_PLUGIN} --json)

string(JSON count ERROR_VARIABLE json_error LENGTH "${windows_json}" parameters)
if(json_error)
  message(FATAL_ERROR "the Windows host's answer is not the expected JSON (${json_error}):\n${windows_json}")
endif()
if(NOT count EQUAL EXPECTED_PARAMETERS)
  message(FATAL_ERROR "the DLL declares ${count} parameters, expected ${EXPECTED_PARAMETERS}")
endif()

if(NOT windows_json STREQUAL linux_json)
  string(REPLACE "\n" ";" windows_lines "${windows_json}")
  string(REPLACE "\n" ";" linux_lines "${linux_json}")
  set(line 0)
  foreach(windows_line IN LISTS windows_lines)
    list(GET linux_lines ${line} linux_line)
    if(NOT windows_line STREQUAL linux_line)
      message(FATAL_ERROR "the Windows and Linux builds describe the plug-in differently at line ${line}:\n"
                          "  windows: ${windows_line}\n  linux:   ${linux_line}")
    endif()
    math(EXPR line "${line} + 1")
  endforeach()
  message(FATAL_ERROR "the Linux build's description is longer than the Windows build's")
endif()
string(JSON id GET "${windows_json}" id)
message(STATUS "both builds describe plug-in ${id} with ${count} parameters identically")

# Includes run downward: no file of the lower folders (platform, geometry, engine, operations,
# shapes, import, machine, settings, flows) includes a header of commands, app, view or of any
# ui/ folder, so the lower folders can be read, built and tested without the windows and the
# document. A file of a lower folder's own ui/ may include headers of that same ui/ folder.
# Of settings/ and flows/, the folders below them include only the records the engine holds
# (the settings record, the flow tables), and engine, import and shapes never include machine/:
# they report through platform/ (the status lines, the operator).
#   cmake -D SRC=<the src folder> -P include_layers.cmake
# Prints every offending include as "file:line: includes header" and fails when there is one.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "include_layers: SRC must name the source folder (got '${SRC}')")
endif()

set(lower platform geometry engine operations shapes import machine settings flows)
set(below_records platform geometry engine operations shapes import machine)
set(records settings/settings_record.h flows/flow_table.h)
set(below_machine engine import shapes)
set(found 0)
foreach(folder IN LISTS lower)
  file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.hpp"
       "${SRC}/${folder}/*.cpp" "${SRC}/${folder}/*.cc")
  list(SORT files)
  if(folder MATCHES "^(settings|flows)$")
    # Their windows (settings/ui/, flows/ui/) are of the top floor, as the other windows are.
    list(FILTER files EXCLUDE REGEX "^[^/]+/ui/")
  endif()
  foreach(rel IN LISTS files)
    get_filename_component(own_dir "${rel}" DIRECTORY)
    # One list element a line: the characters a CMake list would split on or escape are put
    # aside first (an include line never needs them).
    file(READ "${SRC}/${rel}" text)
    string(REGEX REPLACE "[][;\\]" "_" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(n 0)
    foreach(line IN LISTS lines)
      math(EXPR n "${n} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
        continue()
      endif()
      set(header "${CMAKE_MATCH_1}")
      # A relative path counts by the folder it reaches: "../commands/x.h" is commands/x.h.
      string(REGEX REPLACE "^(\\.\\./)+" "" header_path "${header}")
      get_filename_component(header_dir "${header_path}" DIRECTORY)
      set(upward FALSE)
      string(REGEX MATCH "^[^/]+" top "${rel}")
      if(header_path MATCHES "^(commands|app|view)/")
        set(upward TRUE)
      elseif(header_path MATCHES "(^|/)ui/" AND NOT header_dir STREQUAL own_dir)
        set(upward TRUE)
      elseif(header_path MATCHES "^(settings|flows)/" AND top IN_LIST below_records
             AND NOT header_path IN_LIST records)
        set(upward TRUE)
      elseif(header_path MATCHES "^machine/" AND top IN_LIST below_machine)
        set(upward TRUE)
      endif()
      if(upward)
        message("${rel}:${n}: includes ${header}")
        math(EXPR found "${found} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "include_layers: ${found} include(s) run upward from the lower folders")
endif()
message("include_layers: every include of the lower folders runs downward")

# Includes run downward through the floors of the house, from the ground:
#   0 platform, which includes nothing of the project;
#   1 geometry and engine (one floor: a polyline opens its edit through the engine);
#   2 operations and shapes;
#   3 import;
#   4 machine;
#   5 settings and flows without their ui/ folders;
#   6 commands and app without its ui/ folder;
#   7 ui, the window kit every window shares (form widgets, file and prompt dialogs);
#   8 the windows: view/ and every folder's ui/, each a room of its own that includes no other's
#     (a window reaches another through the kit's seams, the prompt table or the command table);
#   9 program/ui, where the program is put together: the one room that includes every window.
# A file may include its own room's headers and any of its floor or the floors below. The records
# the engine holds (the settings record, the flow tables) may be included from every floor.
#   cmake -D SRC=<the src folder> -P include_layers.cmake
# Prints every offending include as "file:line: includes header" and fails when there is one.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
if(NOT SRC OR NOT IS_DIRECTORY "${SRC}")
  message(FATAL_ERROR "include_layers: SRC must name the source folder (got '${SRC}')")
endif()
get_filename_component(SRC "${SRC}" ABSOLUTE)

set(floor_platform 0)
set(floor_geometry 1)
set(floor_engine 1)
set(floor_operations 2)
set(floor_shapes 2)
set(floor_import 3)
set(floor_machine 4)
set(floor_settings 5)
set(floor_flows 5)
set(floor_commands 6)
set(floor_app 6)
set(floor_ui 7)
set(window_floor 8)
set(root_room program/ui)
set(root_floor 9)
set(records settings/settings_record.h flows/flow_table.h)

# The room of a path under src/: "view", "<folder>/ui" for a ui/ folder, else its top folder.
function(room_of path out)
  if(path MATCHES "^([^/]+)/ui/")
    set(${out} "${CMAKE_MATCH_1}/ui" PARENT_SCOPE)
  else()
    string(REGEX MATCH "^[^/]+" top "${path}")
    set(${out} "${top}" PARENT_SCOPE)
  endif()
endfunction()

function(floor_of room out)
  if(room STREQUAL root_room)
    set(${out} ${root_floor} PARENT_SCOPE)
  elseif(room STREQUAL "view" OR room MATCHES "/ui$")
    set(${out} ${window_floor} PARENT_SCOPE)
  elseif(DEFINED floor_${room})
    set(${out} ${floor_${room}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(found 0)
file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.hpp" "${SRC}/*.cpp" "${SRC}/*.cc")
list(SORT files)
foreach(rel IN LISTS files)
  room_of("${rel}" own_room)
  floor_of("${own_room}" own_floor)
  if(own_floor STREQUAL "")
    continue()
  endif()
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
    # A relative path counts by the folder it reaches: "../commands/x.h" is commands/x.h; a
    # bare name is the file's own folder.
    string(REGEX REPLACE "^(\\.\\./)+" "" header_path "${header}")
    if(NOT header_path MATCHES "/" OR header_path IN_LIST records)
      continue()
    endif()
    room_of("${header_path}" to_room)
    floor_of("${to_room}" to_floor)
    if(to_floor STREQUAL "" OR to_room STREQUAL own_room)
      continue()
    endif()
    if(to_floor GREATER own_floor)
      message("${rel}:${n}: includes ${header}")
      math(EXPR found "${found} + 1")
    elseif(own_floor EQUAL window_floor AND to_floor EQUAL window_floor)
      message("${rel}:${n}: includes ${header} (window ${own_room}>${to_room})")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "include_layers: ${found} include(s) run against the order of the floors")
endif()
message("include_layers: every include runs down the floors")

# Run after a test program is built: lists its tests and writes the CTest file that runs them in
# groups, each group one process (a fresh program folder from isolate.sh) for up to GROUP tests
# of one suite. Starting an instrumented program costs about as much as a typical test, so one
# process per test spent a third of the suite's time starting programs.
# A group's cost is its time-out, so a run that knows no times yet starts the groups and the
# window tests first and ends on the short single tests, which fill the cores to the end.
# Variables: PROGRAM, ISOLATE, OUT, TIMEOUT (seconds per test), GROUP, ENV (a list).
execute_process(COMMAND ${ISOLATE} ${PROGRAM} --gtest_list_tests
                OUTPUT_VARIABLE listing RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the tests of ${PROGRAM} failed (${status}): ${err}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
set(suite "")
set(members "")

function(emit_group suite members)
  list(LENGTH members n)
  if(n EQUAL 0)
    return()
  endif()
  list(GET members 0 first)
  set(name "${suite}.${first}")
  if(n GREATER 1)
    math(EXPR last_index "${n} - 1")
    list(GET members ${last_index} last)
    set(name "${suite}.${first}..${last}")
  endif()
  set(filter "")
  foreach(m IN LISTS members)
    string(APPEND filter "${suite}.${m}:")
  endforeach()
  math(EXPR timeout "${TIMEOUT} * ${n}")
  string(APPEND script
    "add_test([==[${name}]==] ${ISOLATE} ${PROGRAM} [==[--gtest_filter=${filter}]==])\n"
    "set_tests_properties([==[${name}]==] PROPERTIES TIMEOUT ${timeout} COST ${timeout} ENVIRONMENT [==[${ENV}]==])\n")
  set(script "${script}" PARENT_SCOPE)
endfunction()

function(flush)
  if(suite STREQUAL "")
    return()
  endif()
  set(chunk "")
  foreach(m IN LISTS members)
    list(APPEND chunk "${m}")
    list(LENGTH chunk n)
    if(n GREATER_EQUAL GROUP)
      emit_group("${suite}" "${chunk}")
      set(chunk "")
    endif()
  endforeach()
  emit_group("${suite}" "${chunk}")
  set(script "${script}" PARENT_SCOPE)
endfunction()

foreach(line IN LISTS lines)
  # Comments after a name give a parameter's value: not part of the name.
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)")
    list(APPEND members "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^([^ ]+)\\.$")
    flush()
    set(suite "${CMAKE_MATCH_1}")
    set(members "")
  endif()
endforeach()
flush()

file(WRITE "${OUT}" "${script}")

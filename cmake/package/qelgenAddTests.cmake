# qelgen_add_tests(RUNTIME <dir> [SEEDS <A-B>] [PER_TEST <count>] [STRICT] [BASELINE <file>]
#                  [PREFIX <name>] [WRAP <command>] [DEPENDS <target or file>...] [LABELS <label>...])
#
# Registers CTest tests that run the generated programs of the seeds A to B (default
# 1-1000) against the runtime in <dir>, PER_TEST seeds a test (default 100), each running
#   qelgen --runtime <dir> [--strict] [--baseline <file>] [--wrap <command>] --seeds <a-b>
# A test is named <prefix><a-b> (default prefix "qelgen.") and labelled "qelgen" besides
# the LABELS given.  <dir> may be a generator expression, such as $<TARGET_FILE_DIR:mylib>.
# DEPENDS names what the tests judge, built first as qelsuite_add_tests builds it (this file
# stands on qelsuiteAddTests.cmake, included before it).
function(qelgen_add_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT" "RUNTIME;SEEDS;PER_TEST;BASELINE;PREFIX;WRAP" "LABELS;DEPENDS")
  _qelsuite_check_arguments(qelgen_add_tests qelgen.)
  if(NOT DEFINED arg_SEEDS)
    set(arg_SEEDS 1-1000)
  endif()
  if(NOT arg_SEEDS MATCHES "^([0-9]+)-([0-9]+)$" OR CMAKE_MATCH_2 LESS CMAKE_MATCH_1)
    message(FATAL_ERROR "qelgen_add_tests: SEEDS takes a range A-B, not ${arg_SEEDS}")
  endif()
  set(first ${CMAKE_MATCH_1})
  set(last ${CMAKE_MATCH_2})
  if(NOT DEFINED arg_PER_TEST)
    set(arg_PER_TEST 100)
  endif()
  if(NOT arg_PER_TEST MATCHES "^[1-9][0-9]*$")
    message(FATAL_ERROR "qelgen_add_tests: PER_TEST takes a count from 1, not ${arg_PER_TEST}")
  endif()

  set(options --runtime "${arg_RUNTIME}")
  if(arg_STRICT)
    list(APPEND options --strict)
  endif()
  if(arg_BASELINE)
    get_filename_component(baseline "${arg_BASELINE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND options --baseline "${baseline}")
  endif()
  if(arg_WRAP)
    list(APPEND options --wrap "${arg_WRAP}")
  endif()

  set(tests "")
  set(from ${first})
  while(NOT from GREATER last)
    math(EXPR to "${from} + ${arg_PER_TEST} - 1")
    if(to GREATER last)
      set(to ${last})
    endif()
    add_test(NAME "${arg_PREFIX}${from}-${to}" COMMAND qelsuite::qelgen ${options} --seeds "${from}-${to}")
    set_tests_properties("${arg_PREFIX}${from}-${to}" PROPERTIES LABELS "qelgen;${arg_LABELS}")
    list(APPEND tests "${arg_PREFIX}${from}-${to}")
    math(EXPR from "${to} + 1")
  endwhile()
  _qelsuite_build_first("${arg_PREFIX}" "${tests}" "${arg_LABELS}" ${arg_DEPENDS})
endfunction()

# qelsuite_add_tests(RUNTIME <dir> [STRICT] [REFERENCE] [EXPECT_FAIL <file>] [PREFIX <name>]
#                    [WRAP <command>] [LABELS <label>...])
#
# Registers one CTest test per case of the suite, each running
#   qelsuite --runtime <dir> [--strict] [--reference] [--expect-fail <file>] <case>
# so that a runtime's own ctest judges it.  <dir> may be a generator expression, such as
# $<TARGET_FILE_DIR:mylib>.  A test is named <prefix><case> (default prefix "qelsuite.")
# and labelled "qelsuite", each runtime library the case's program links ("libqelrt",
# "libtty", "libtext"), and "returning" or "failing" (whether the program is expected to
# return normally), besides the LABELS given.  The cases are asked of qelsuite --list
# when the project is configured.
function(qelsuite_add_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT;REFERENCE" "RUNTIME;EXPECT_FAIL;PREFIX;WRAP" "LABELS")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "qelsuite_add_tests: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_RUNTIME)
    message(FATAL_ERROR "qelsuite_add_tests: RUNTIME <dir> is required")
  endif()
  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX "qelsuite.")
  endif()

  set(options --runtime "${arg_RUNTIME}")
  if(arg_STRICT)
    list(APPEND options --strict)
  endif()
  if(arg_REFERENCE)
    list(APPEND options --reference)
  endif()
  if(arg_EXPECT_FAIL)
    get_filename_component(expect_fail "${arg_EXPECT_FAIL}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND options --expect-fail "${expect_fail}")
  endif()
  if(arg_WRAP)
    list(APPEND options --wrap "${arg_WRAP}")
  endif()

  _qelsuite_cases(cases libraries_of)
  _qelsuite_cases(returning unused --returning)
  foreach(case IN LISTS cases)
    set(labels qelsuite ${libraries_of_${case}} ${arg_LABELS})
    if(case IN_LIST returning)
      list(APPEND labels returning)
    else()
      list(APPEND labels failing)
    endif()
    add_test(NAME "${arg_PREFIX}${case}" COMMAND qelsuite::qelsuite ${options} "${case}")
    set_tests_properties("${arg_PREFIX}${case}" PROPERTIES LABELS "${labels}")
  endforeach()
endfunction()

# _qelsuite_cases(<cases variable> <libraries prefix> [<option>...]): the names that
# qelsuite --list prints (the first word of each line), and, in <prefix>_<case>, the
# runtime libraries it names after each, without ".so.N".
function(_qelsuite_cases cases_variable libraries_prefix)
  execute_process(COMMAND "${qelsuite_EXECUTABLE}" --list ${ARGN}
    OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "qelsuite_add_tests: ${qelsuite_EXECUTABLE} --list ${ARGN} failed (${status}): ${error}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qelsuite_EXECUTABLE}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(cases "")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "[^ \t]+" words "${line}")
    if(NOT words)
      continue()
    endif()
    list(POP_FRONT words case)
    list(APPEND cases "${case}")
    list(TRANSFORM words REPLACE "\\.so.*$" "")
    set(${libraries_prefix}_${case} "${words}" PARENT_SCOPE)
  endforeach()
  set(${cases_variable} "${cases}" PARENT_SCOPE)
endfunction()

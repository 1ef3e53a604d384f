# qelsuite_add_tests(RUNTIME <dir> [STRICT] [REFERENCE] [EXPECT_FAIL <file>] [PREFIX <name>]
#                    [WRAP <command>] [DEPENDS <target or file>...] [LABELS <label>...])
#
# Registers one CTest test per case of the suite, each running
#   qelsuite --runtime <dir> [--strict] [--reference] [--expect-fail <file>] <case>
# so that a runtime's own ctest judges it.  <dir> may be a generator expression, such as
# $<TARGET_FILE_DIR:mylib>.  A test is named <prefix><case> (default prefix "qelsuite.")
# and labelled "qelsuite", each runtime library the case's program links ("libqelrt",
# "libtty", "libtext"), and "returning" or "failing" (whether the program is expected to
# return normally), besides the LABELS given.  A case that <file> lists is labelled
# "xfail" too, and its test shows as skipped while qelsuite reports it XFAIL (an XPASS
# fails it).  The cases are asked of qelsuite --list when the project is configured.
function(qelsuite_add_tests)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT;REFERENCE" "RUNTIME;EXPECT_FAIL;PREFIX;WRAP" "LABELS;DEPENDS")
  _qelsuite_check_arguments(qelsuite_add_tests qelsuite.)

  set(options --runtime "${arg_RUNTIME}")
  if(arg_STRICT)
    list(APPEND options --strict)
  endif()
  if(arg_REFERENCE)
    list(APPEND options --reference)
  endif()
  set(expected_failures "")
  if(arg_EXPECT_FAIL)
    get_filename_component(expect_fail "${arg_EXPECT_FAIL}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND options --expect-fail "${expect_fail}")
    _qelsuite_listed_names("${expect_fail}" expected_failures)
  endif()
  if(arg_WRAP)
    list(APPEND options --wrap "${arg_WRAP}")
  endif()

  _qelsuite_cases("${qelsuite_EXECUTABLE}" cases libraries_of)
  _qelsuite_cases("${qelsuite_EXECUTABLE}" returning unused --returning)
  set(tests "")
  foreach(case IN LISTS cases)
    set(test "${arg_PREFIX}${case}")
    set(labels qelsuite ${libraries_of_${case}} ${arg_LABELS})
    if(case IN_LIST returning)
      list(APPEND labels returning)
    else()
      list(APPEND labels failing)
    endif()
    add_test(NAME "${test}" COMMAND qelsuite::qelsuite ${options} "${case}")
    set_tests_properties("${test}" PROPERTIES LABELS "${labels}")
    string(REGEX REPLACE "\\..*$" "" program "${case}")
    if(case IN_LIST expected_failures OR program IN_LIST expected_failures)
      _qelsuite_expect_failure("${test}" "(^|\n)XFAIL ")
    endif()
    list(APPEND tests "${test}")
  endforeach()
  _qelsuite_build_first("${arg_PREFIX}" "${tests}" "${arg_LABELS}" ${arg_DEPENDS})
endfunction()

# qelsuite_add_probe(RUNTIME <dir> [BASELINE <file>] [STRICT] [PREFIX <name>]
#                    [DEPENDS <target or file>...] [LABELS <label>...])
#
# Registers one CTest test per case of the probe, each running
#   qelprobe --runtime <dir> [--strict] [--baseline <file>] <case>
# named <prefix><case> (default prefix "qelprobe.") and labelled "qelprobe" and the
# case's operation ("qel_array_sub"), besides the LABELS given.  Without a baseline a
# case passes when it is clean; with one, when it has the baseline's class.  A case the
# baseline holds as a finding is labelled "xfail" too, and its test shows as skipped
# while it keeps that class (a change, or an improvement, fails it).  The cases are
# asked of qelprobe --list when the project is configured, the baseline read then too.
function(qelsuite_add_probe)
  cmake_parse_arguments(PARSE_ARGV 0 arg "STRICT" "RUNTIME;BASELINE;PREFIX" "LABELS;DEPENDS")
  _qelsuite_check_arguments(qelsuite_add_probe qelprobe.)

  set(options --runtime "${arg_RUNTIME}")
  if(arg_STRICT)
    list(APPEND options --strict)
  endif()
  set(known_findings "")
  if(arg_BASELINE)
    get_filename_component(baseline "${arg_BASELINE}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    list(APPEND options --baseline "${baseline}")
    _qelsuite_baseline_findings("${baseline}" known_findings class_of)
  endif()

  _qelsuite_cases("${qelprobe_EXECUTABLE}" cases unused)
  set(tests "")
  foreach(case IN LISTS cases)
    set(test "${arg_PREFIX}${case}")
    string(REGEX REPLACE "\\..*$" "" operation "${case}")
    add_test(NAME "${test}" COMMAND qelsuite::qelprobe ${options} "${case}")
    set_tests_properties("${test}" PROPERTIES LABELS "qelprobe;${operation};${arg_LABELS}")
    if(case IN_LIST known_findings)
      # The case's line in the report, with the class the baseline holds.
      string(REGEX REPLACE "([][.*+?^$()|\\\\])" "\\\\\\1" case_pattern "${case}")
      _qelsuite_expect_failure("${test}" "\n  ${class_of_${case}} +${case_pattern}  ")
    endif()
    list(APPEND tests "${test}")
  endforeach()
  _qelsuite_build_first("${arg_PREFIX}" "${tests}" "${arg_LABELS}" ${arg_DEPENDS})
endfunction()

# _qelsuite_check_arguments(<function> <default prefix>): in the caller's scope, refuses
# unknown arguments and a missing RUNTIME, and sets arg_PREFIX when it is not given.
macro(_qelsuite_check_arguments function default_prefix)
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${function}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_RUNTIME)
    message(FATAL_ERROR "${function}: RUNTIME <dir> is required")
  endif()
  if(NOT DEFINED arg_PREFIX)
    set(arg_PREFIX "${default_prefix}")
  endif()
endmacro()

# _qelsuite_expect_failure(<test> <regex>): the test shows as skipped while its output
# says the case failed as expected, and carries the label "xfail", so that ctest's
# summary lists it apart from the passes and -L xfail picks the expected failures.
function(_qelsuite_expect_failure test regex)
  set_tests_properties("${test}" PROPERTIES SKIP_REGULAR_EXPRESSION "${regex}")
  set_property(TEST "${test}" APPEND PROPERTY LABELS xfail)
endfunction()

# _qelsuite_build_first(<prefix> <tests> <labels> [<target or file>...]): with anything to
# depend on, a test <prefix>build (labelled "qelsuite_build" and <labels>) builds it, and
# every test of <tests> requires that one as its fixture, so that ctest (even ctest -R of
# one case) first brings the runtime up to date.
# A name that is a target when the calling directory has been read is built as such; any
# other is a file, such as a custom command's output in that directory.
function(_qelsuite_build_first prefix tests labels)
  if(ARGC LESS 4)
    return()
  endif()
  string(MAKE_C_IDENTIFIER "qelsuite_depends_${prefix}" target)
  add_custom_target(${target})
  # The names are read once the whole directory has been, with their values of now.
  set(names "")
  foreach(item IN LISTS ARGN)
    string(APPEND names " [==[${item}]==]")
  endforeach()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _qelsuite_add_depends ${target}${names})")
  set(build "${prefix}build")
  add_test(NAME "${build}"
    COMMAND "${CMAKE_COMMAND}" --build "${CMAKE_BINARY_DIR}" --target ${target} "$<$<BOOL:$<CONFIG>>:--config;$<CONFIG>>"
    COMMAND_EXPAND_LISTS)
  # One build at a time: several of these in one ctest -j must not share the tree at once.
  set_tests_properties("${build}" PROPERTIES FIXTURES_SETUP "${build}" RESOURCE_LOCK qelsuite_build
    LABELS "qelsuite_build;${labels}")
  set_tests_properties(${tests} PROPERTIES FIXTURES_REQUIRED "${build}")
endfunction()

function(_qelsuite_add_depends target)
  set(files "")
  foreach(item IN LISTS ARGN)
    if(TARGET "${item}")
      add_dependencies(${target} "${item}")
    else()
      get_filename_component(file "${item}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
      list(APPEND files "${file}")
    endif()
  endforeach()
  if(files)
    add_custom_target(${target}_files DEPENDS ${files})
    add_dependencies(${target} ${target}_files)
  endif()
endfunction()

# _qelsuite_listed_names(<file> <variable>): the names of an --expect-fail list, one a
# line, without blanks and "#" comments.
function(_qelsuite_listed_names file variable)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(STRINGS "${file}" lines)
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" name)
    if(name)
      list(APPEND names "${name}")
    endif()
  endforeach()
  set(${variable} "${names}" PARENT_SCOPE)
endfunction()

# _qelsuite_baseline_findings(<file> <cases variable> <class prefix>): the cases a probe
# baseline holds with a class other than clean, and each one's class in <prefix>_<case>.
function(_qelsuite_baseline_findings file cases_variable class_prefix)
  _qelsuite_listed_names("${file}" lines)
  set(cases "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ \t]+)[ \t]+(.+)$" AND NOT CMAKE_MATCH_2 STREQUAL "clean")
      list(APPEND cases "${CMAKE_MATCH_1}")
      set(${class_prefix}_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endif()
  endforeach()
  set(${cases_variable} "${cases}" PARENT_SCOPE)
endfunction()

# _qelsuite_cases(<tool> <cases variable> <words prefix> [<option>...]): the names that
# <tool> --list prints (the first word of each line), and, in <prefix>_<case>, the
# runtime libraries qelsuite names after each, without ".so.N".
function(_qelsuite_cases tool cases_variable words_prefix)
  execute_process(COMMAND "${tool}" --list ${ARGN}
    OUTPUT_VARIABLE listing ERROR_VARIABLE error RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "qelsuite: ${tool} --list ${ARGN} failed (${status}): ${error}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tool}")
  # Only the names and libraries are read: the rest of a line may hold what a list takes
  # apart (";", an unmatched "[").
  string(REGEX REPLACE "[][;]" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(cases "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^([^ \t]+)(.*)$")
      continue()
    endif()
    set(case "${CMAKE_MATCH_1}")
    list(APPEND cases "${case}")
    string(REGEX MATCHALL "lib[a-z]+\\.so" libraries "${CMAKE_MATCH_2}")
    list(TRANSFORM libraries REPLACE "\\.so$" "")
    set(${words_prefix}_${case} "${libraries}" PARENT_SCOPE)
  endforeach()
  set(${cases_variable} "${cases}" PARENT_SCOPE)
endfunction()

# GoogleTest as installed for the build's target, or, where it is not (the system's
# libgtest is built for the host alone, so a cross build finds none), built here from
# Debian's sources in /usr/src/googletest, with the same target names.
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(QEL_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built when no GoogleTest is installed for the target")
  if(NOT EXISTS ${QEL_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest for the target and no sources at ${QEL_GOOGLETEST_SOURCE} (Debian: googletest)")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QEL_GOOGLETEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
  set_target_properties(gtest gtest_main PROPERTIES COMPILE_WARNING_AS_ERROR OFF)
  if(NOT TARGET GTest::gtest_main)  # GoogleTest 1.11 and later name them so themselves
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# Debian packages of an install, made by CPack (cpack -G DEB in the build, or the deb
# workflow), one per install component:
#   libqelrt1     the runtime libraries
#   libqelrt-dev  headers, namelinks, the qelrt CMake package, the pkg-config files
#   qelsuite      the tools, the programs and their expected outcomes, the qelsuite package
# Each holds its copyright and changelog under share/doc/<package>/, as Debian requires,
# and the suite's package the README there too.
# With QEL_DEB_CHECK, a test (label "deb") unpacks the packages and checks them.
option(QEL_DEB_CHECK "Register the test that unpacks the Debian packages and checks them with lintian" OFF)
if(CMAKE_CROSSCOMPILING)
  return()
endif()
set(QEL_PACKAGE_CONTACT "qelsuite maintainers <maintainers@qelsuite.invalid>" CACHE STRING
  "The Maintainer of the Debian packages")
set(QEL_PACKAGE_COPYRIGHT "${PROJECT_SOURCE_DIR}/cmake/package/copyright" CACHE FILEPATH
  "The copyright file of the Debian packages")

set(qel_deb_components runtime development suite)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libqelrt1)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libqelrt-dev)
set(CPACK_DEBIAN_SUITE_PACKAGE_NAME qelsuite)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_SUITE_PACKAGE_SECTION devel)
# The first line of each is the package's synopsis.
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "runtime of a small safe imperative language
libqelrt (start and stop, division, allocation, element addressing and
failures), libtty (console output and line input) and libtext (strings and
characters).")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "runtime of a small safe imperative language (development files)
The C headers of the runtime, console and text operations, the CMake package
qelrt and the pkg-config files qelrt, qeltty and qeltext.")
set(CPACK_COMPONENT_SUITE_DESCRIPTION "conformance suite for runtimes of a small safe imperative language
Seventeen programs with their expected outcomes and traces, the runner
qelsuite, the call tracer qeltrace, the probe qelprobe, and the CMake
package qelsuite, which registers the suite with a runtime's own CTest.")
# Stated as Depends with the exact version: the packages are built together.
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_SUITE_DEPENDS runtime)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

# Debian's changelog, compressed as Debian wants it (gzip -9, no name or time inside),
# dated SOURCE_DATE_EPOCH when that is set.  Only the packages hold it and the
# copyright: they are left out of a plain install.
find_program(QEL_GZIP gzip REQUIRED)
set(changelog ${PROJECT_BINARY_DIR}/package/changelog)
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${changelog} "qelsuite (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Packaged by CPack from the project's build.\n\n"
  " -- ${QEL_PACKAGE_CONTACT}  ${changelog_date}\n")
execute_process(COMMAND ${QEL_GZIP} -9nf ${changelog} RESULT_VARIABLE gzip_status)
if(NOT gzip_status EQUAL 0)
  message(FATAL_ERROR "gzip could not compress ${changelog}")
endif()
foreach(component IN LISTS qel_deb_components)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  install(FILES ${changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
  install(FILES ${QEL_PACKAGE_COPYRIGHT} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    RENAME copyright COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

# The README goes with the suite's package, compressed as Debian keeps documents.
set(readme ${PROJECT_BINARY_DIR}/package/README.md)
add_custom_command(OUTPUT ${readme}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${readme}
  COMMAND ${QEL_GZIP} -9nf ${readme}
  DEPENDS ${PROJECT_SOURCE_DIR}/README.md)
add_custom_target(qel_package_readme ALL DEPENDS ${readme}.gz)
install(FILES ${readme}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${CPACK_DEBIAN_SUITE_PACKAGE_NAME}
  COMPONENT suite EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qelsuite)
set(CPACK_PACKAGE_CONTACT "${QEL_PACKAGE_CONTACT}")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${qel_deb_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps runs in each component's staging directory; the programs' runtime
# libraries lie in the runtime component's, beside it (and the dependency on their
# package is stated above).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ../runtime/usr/${CMAKE_INSTALL_LIBDIR})
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_STRIP_FILES ON)
# The runtime's package, whose libraries lie in the loader's directories, lets dpkg run
# ldconfig once, after all are unpacked; the tracer's library, in a private folder of
# the suite, needs none.
set(triggers ${PROJECT_BINARY_DIR}/package/triggers)
file(WRITE ${triggers} "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${triggers})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)

if(QEL_DEB_CHECK)
  add_test(NAME debian
    COMMAND ${PROJECT_SOURCE_DIR}/tests/install/check_debian.sh ${CPACK_PACKAGE_DIRECTORY} ${PROJECT_SOURCE_DIR})
  set_tests_properties(debian PROPERTIES LABELS deb TIMEOUT 600)
endif()

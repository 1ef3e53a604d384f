# What a runtime's own build uses to run the suite: a CMake package, qelsuite, with the
# imported executables qelsuite::qelsuite, qelsuite::qeltrace, qelsuite::qelprobe and
# qelsuite::qelgen and the functions qelsuite_add_tests, which registers one CTest test per
# case of the suite, and qelgen_add_tests, the generated programs a test per range of seeds.
# Relative to where it is installed, so the prefix can move.  The tools are host
# programs: a cross build installs the runner alone, and no package of them.
include(CMakePackageConfigHelpers)

if(CMAKE_CROSSCOMPILING)
  return()
endif()
set(QEL_SUITE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/qelsuite")
install(EXPORT qelsuiteTargets NAMESPACE qelsuite:: DESTINATION ${QEL_SUITE_PACKAGE_DIR} COMPONENT suite)
configure_package_config_file(cmake/package/qelsuiteConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/qelsuiteConfig.cmake
  INSTALL_DESTINATION ${QEL_SUITE_PACKAGE_DIR}
  PATH_VARS CMAKE_INSTALL_BINDIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/qelsuiteConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
    ${PROJECT_BINARY_DIR}/package/qelsuiteConfig.cmake
    ${PROJECT_BINARY_DIR}/package/qelsuiteConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/package/qelsuiteAddTests.cmake
    ${PROJECT_SOURCE_DIR}/cmake/package/qelgenAddTests.cmake
  DESTINATION ${QEL_SUITE_PACKAGE_DIR} COMPONENT suite)

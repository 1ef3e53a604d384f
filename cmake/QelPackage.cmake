# What users of the installed runtime link against: a CMake package, qelrt, with the
# targets qelrt::qelrt, qelrt::tty and qelrt::text, and pkg-config files qelrt, qeltty
# and qeltext.  Both are relative to where they are installed, so the prefix can move.
include(CMakePackageConfigHelpers)

set(QEL_CMAKE_PACKAGE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/qelrt")
install(EXPORT qelrtTargets NAMESPACE qelrt:: DESTINATION ${QEL_CMAKE_PACKAGE_DIR} COMPONENT development)
configure_package_config_file(cmake/package/qelrtConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/qelrtConfig.cmake
  INSTALL_DESTINATION ${QEL_CMAKE_PACKAGE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/qelrtConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/qelrtConfig.cmake ${PROJECT_BINARY_DIR}/package/qelrtConfigVersion.cmake
  DESTINATION ${QEL_CMAKE_PACKAGE_DIR} COMPONENT development)

set(QEL_PKGCONFIG_DIR "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
file(RELATIVE_PATH QEL_PKGCONFIG_TO_PREFIX "/prefix/${QEL_PKGCONFIG_DIR}" "/prefix")
foreach(package qelrt qeltty qeltext)
  configure_file(cmake/package/${package}.pc.in ${PROJECT_BINARY_DIR}/package/${package}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/package/${package}.pc DESTINATION ${QEL_PKGCONFIG_DIR} COMPONENT development)
endforeach()

# Where things land, the same below the build directory as below an install prefix:
#   bin/                 the runner and the tracer's command
#   lib/                 the runtime libraries
#   lib/qelsuite/        the tracer's preload library, private to the suite's tools
#   libexec/qelsuite/    the programs (their names are ordinary words; they stay out of bin/)
#   share/qelsuite/      the expected outcome and trace of every program
# The tools find the rest from their own location, through the relative paths below.
set(QEL_PROGRAM_DIR_NAME "${CMAKE_INSTALL_LIBEXECDIR}/qelsuite")
set(QEL_EXPECTED_DIR_NAME "${CMAKE_INSTALL_DATADIR}/qelsuite/programs")
set(QEL_TRACER_DIR_NAME "${CMAKE_INSTALL_LIBDIR}/qelsuite")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR}")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR}")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/archive")
set(QEL_BUILD_PROGRAM_DIR "${PROJECT_BINARY_DIR}/${QEL_PROGRAM_DIR_NAME}")
set(QEL_BUILD_LIBRARY_DIR "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
set(QEL_BUILD_TRACER_DIR "${PROJECT_BINARY_DIR}/${QEL_TRACER_DIR_NAME}")

function(qel_relative_to_bin variable directory)
  file(RELATIVE_PATH relative "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${directory}")
  set(${variable} "${relative}" PARENT_SCOPE)
endfunction()
qel_relative_to_bin(QEL_BIN_TO_PROGRAMS "${QEL_PROGRAM_DIR_NAME}")
qel_relative_to_bin(QEL_BIN_TO_EXPECTED "${QEL_EXPECTED_DIR_NAME}")
qel_relative_to_bin(QEL_BIN_TO_LIBRARIES "${CMAKE_INSTALL_LIBDIR}")
qel_relative_to_bin(QEL_BIN_TO_TRACER "${QEL_TRACER_DIR_NAME}")

# Programs and libraries find the runtime libraries from where they lie, in the build
# tree as in an install (the layouts are the same), so that a prefix can be moved and
# nothing needs rewriting when it is installed.
file(RELATIVE_PATH program_to_libraries "/prefix/${QEL_PROGRAM_DIR_NAME}" "/prefix/${CMAKE_INSTALL_LIBDIR}")
set(QEL_PROGRAM_RUNPATH "$ORIGIN/${program_to_libraries}")

# In the build tree the expectations are the sources themselves.
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/qelsuite")
file(CREATE_LINK "${PROJECT_SOURCE_DIR}/tests/programs" "${PROJECT_BINARY_DIR}/${QEL_EXPECTED_DIR_NAME}" SYMBOLIC)

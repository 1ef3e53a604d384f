# Where things land, in the build tree and installed alike:
#   bin/                 the runner and the tracer's command
#   lib/                 the runtime libraries and the tracer's preload library
#   libexec/qelsuite/    the programs (their names are ordinary words; they stay out of bin/)
#   share/qelsuite/      the expected outcome and trace of every program
set(QEL_PROGRAM_DIR_NAME "${CMAKE_INSTALL_LIBEXECDIR}/qelsuite")
set(QEL_EXPECTED_DIR_NAME "${CMAKE_INSTALL_DATADIR}/qelsuite/programs")

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/bin")
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY "${PROJECT_BINARY_DIR}/lib")
set(QEL_BUILD_PROGRAM_DIR "${PROJECT_BINARY_DIR}/${QEL_PROGRAM_DIR_NAME}")

# The runner reads expectations beside its own binary; in the build tree they are the
# sources themselves.
file(MAKE_DIRECTORY "${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_DATADIR}/qelsuite")
file(CREATE_LINK "${PROJECT_SOURCE_DIR}/tests/programs" "${PROJECT_BINARY_DIR}/${QEL_EXPECTED_DIR_NAME}" SYMBOLIC)

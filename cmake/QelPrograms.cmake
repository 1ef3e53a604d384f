# Executables made of the harness, one program source and the runtime libraries it names.
# Link items named with $<LINK_LIBRARY:QEL_NEEDED,...> stay needed even when unused:
# --as-needed stays on for everything else.
set(CMAKE_LINK_LIBRARY_USING_QEL_NEEDED
  "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_QEL_NEEDED_SUPPORTED TRUE)

# The programs start from the C library's entry code alone (Scrt1.o, whose _start calls
# __libc_start_main), without the C library's crti/crtn and the compiler's crtbegin/crtend.
# Those serve C++ static objects, transactional memory and profiling, which shipped code
# has none of, and carry weak references (_ITM_*TMCloneTable, __gmon_start__,
# __cxa_finalize) that the loader looks up in vain at every start.  Scrt1.o is
# position-independent, so it serves a program built either way.
execute_process(COMMAND ${CMAKE_C_COMPILER} -print-file-name=Scrt1.o
  OUTPUT_VARIABLE QEL_PROGRAM_START_FILE OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${QEL_PROGRAM_START_FILE}" OR NOT EXISTS "${QEL_PROGRAM_START_FILE}")
  message(FATAL_ERROR "${CMAKE_C_COMPILER} names no start file Scrt1.o (it says: ${QEL_PROGRAM_START_FILE})")
endif()

# qel_add_harnessed_executable(<target> <source> <runtime library>...): the harness, one
# program source and exactly the runtime libraries named.  The source is also an object
# library, <target>_objects (linked as qel::<name>_objects for a <target> qel_<name>), so
# that tests can call the program's functions.
function(qel_add_harnessed_executable target source)
  add_library(${target}_objects OBJECT ${source})
  string(REGEX REPLACE "^qel_" "qel::" alias ${target}_objects)
  add_library(${alias} ALIAS ${target}_objects)
  target_link_libraries(${target}_objects PRIVATE qel::shipped_options PUBLIC qel::harness_headers ${ARGN})

  add_executable(${target} $<TARGET_OBJECTS:${target}_objects>)
  qel_mark_shipped(${target})
  target_link_options(${target} PRIVATE -nostartfiles ${QEL_PROGRAM_START_FILE})
  # The needed libraries, in this order: the C library, then the runtime libraries in
  # the order given.  The dynamic linker looks symbols up in that order, and finding the
  # C library's own hundred-odd symbols, then the runtime's operations, early makes
  # start-up markedly cheaper.  The libraries go by file, so that CMake keeps the order
  # (by target it would put each library after those that depend on it).
  set(needed c)
  foreach(library IN LISTS ARGN)
    list(APPEND needed "$<TARGET_LINKER_FILE:${library}>")
  endforeach()
  list(JOIN needed "," needed)
  target_link_libraries(${target} PRIVATE qel::harness "$<LINK_LIBRARY:QEL_NEEDED,${needed}>")
  add_dependencies(${target} ${ARGN})
endfunction()

# qel_add_program(<name> <folder> <runtime library>...): one program of the suite, from
# programs/<folder>/<name>.cpp, recorded for the suite's checks.
function(qel_add_program name folder)
  qel_add_harnessed_executable(qel_${name} ${folder}/${name}.cpp ${ARGN})
  set_target_properties(qel_${name} PROPERTIES
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${QEL_BUILD_PROGRAM_DIR}
    INSTALL_RPATH "${QEL_PROGRAM_RUNPATH}"
    BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS qel_${name} RUNTIME DESTINATION ${QEL_PROGRAM_DIR_NAME})
  set_property(GLOBAL APPEND PROPERTY QEL_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY QEL_PROGRAM_LIBRARIES_${name} ${ARGN})
endfunction()

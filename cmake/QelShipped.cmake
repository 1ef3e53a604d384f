# What the runtime libraries and the programs are built with: C++ without exceptions or
# RTTI, linked by the C driver so that neither libstdc++ nor libgcc_s can creep in (a
# use of the C++ run-time library fails at link time instead).  CMake would add the C++
# implicit libraries to such a link line; with them gone, the C++ targets (linked by the
# C++ driver) still get libstdc++ from the driver itself.
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
add_library(qel_shipped INTERFACE)
target_compile_options(qel_shipped INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
target_link_options(qel_shipped INTERFACE LINKER:--enable-new-dtags,-z,noseparate-code,-O1)

# Link items named with $<LINK_LIBRARY:QEL_NEEDED,...> stay needed even when unused:
# --as-needed stays on for everything else.
set(CMAKE_LINK_LIBRARY_USING_QEL_NEEDED
  "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_QEL_NEEDED_SUPPORTED TRUE)

function(qel_mark_shipped target)
  target_link_libraries(${target} PRIVATE qel_shipped)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
endfunction()

add_library(qel_runtime_headers INTERFACE)
target_include_directories(qel_runtime_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/runtime/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(qel_runtime_headers PROPERTIES EXPORT_NAME headers)
install(TARGETS qel_runtime_headers EXPORT qelrtTargets)

# qel_add_runtime_library(<target> OUTPUT <name> [EXPORT_NAME <name>] SOURCES <file>... [LINKS <target>...])
# EXPORT_NAME is the target's name in the installed package, after "qelrt::"; a library
# without one is not installed.
function(qel_add_runtime_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;EXPORT_NAME" "SOURCES;LINKS")
  # Each library carries its own copy of the one failure routine, unexported.
  add_library(${target} SHARED ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/runtime/common/failure.cpp)
  qel_mark_shipped(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_OUTPUT}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    # The checks live in files of their own; link-time optimisation inlines them into
    # the operations, where their common case costs a few instructions.
    INTERPROCEDURAL_OPTIMIZATION ON)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/runtime/common)
  # No start files: the libraries have no constructors, and so carry none of the weak
  # symbols the loader would look up for them at every start (a static object with a
  # destructor fails to link instead).
  target_link_options(${target} PRIVATE LINKER:--no-undefined -nostartfiles)
  # Private: a program names each library itself, with the feature that keeps it needed.
  target_link_libraries(${target} PUBLIC qel_runtime_headers PRIVATE ${arg_LINKS})
  if(arg_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
    install(TARGETS ${target} EXPORT qelrtTargets LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
endfunction()

# qel_add_harnessed_executable(<target> <source> <runtime library>...): the harness, one
# program source and exactly the runtime libraries named.  The source is also an object
# library, <target>_objects, so that tests can call the program's functions.
function(qel_add_harnessed_executable target source)
  add_library(${target}_objects OBJECT ${source})
  target_link_libraries(${target}_objects PRIVATE qel_shipped PUBLIC qelcmain_headers ${ARGN})

  add_executable(${target} $<TARGET_OBJECTS:${target}_objects>)
  qel_mark_shipped(${target})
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
  target_link_libraries(${target} PRIVATE qelcmain "$<LINK_LIBRARY:QEL_NEEDED,${needed}>")
  add_dependencies(${target} ${ARGN})
endfunction()

# qel_add_program(<name> <room> <runtime library>...): one program of the suite, from
# programs/<room>/<name>.cpp, recorded for the suite's checks.
function(qel_add_program name room)
  qel_add_harnessed_executable(qel_${name} ${room}/${name}.cpp ${ARGN})
  set_target_properties(qel_${name} PROPERTIES
    OUTPUT_NAME ${name}
    RUNTIME_OUTPUT_DIRECTORY ${QEL_BUILD_PROGRAM_DIR}
    INSTALL_RPATH "${QEL_PROGRAM_RUNPATH}"
    BUILD_WITH_INSTALL_RPATH ON)
  install(TARGETS qel_${name} RUNTIME DESTINATION ${QEL_PROGRAM_DIR_NAME})
  set_property(GLOBAL APPEND PROPERTY QEL_PROGRAMS ${name})
  set_property(GLOBAL PROPERTY QEL_PROGRAM_LIBRARIES_${name} ${ARGN})
endfunction()

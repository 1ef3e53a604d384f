# The runtime libraries: their public headers, their SONAMEs, and how each library is made.
add_library(qel_runtime_headers INTERFACE)
add_library(qel::runtime_headers ALIAS qel_runtime_headers)
target_include_directories(qel_runtime_headers INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/runtime/include> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_target_properties(qel_runtime_headers PROPERTIES EXPORT_NAME headers)
install(TARGETS qel_runtime_headers EXPORT qelrtTargets)

# The version in every runtime library's SONAME, ours and those the tests build in their
# place: the programs need lib<name>.so.<QEL_RUNTIME_SOVERSION>.
set(QEL_RUNTIME_SOVERSION ${PROJECT_VERSION_MAJOR})

# qel_runtime_soname(<variable> <name>): sets <variable> to the SONAME of the runtime
# library <name> ("tty": libtty.so.1).
function(qel_runtime_soname variable name)
  set(${variable} lib${name}.so.${QEL_RUNTIME_SOVERSION} PARENT_SCOPE)
endfunction()

# The checks live in files of their own; link-time optimisation inlines them into the
# operations, where their common case costs a few instructions.  Without it they are
# called, which is slower and no less right.
include(CheckIPOSupported)
check_ipo_supported(RESULT QEL_RUNTIME_IPO OUTPUT ipo_output LANGUAGES CXX)
if(NOT QEL_RUNTIME_IPO)
  message(WARNING "No link-time optimisation with this toolchain, the runtime libraries are built without: ${ipo_output}")
endif()

# qel_add_runtime_library(qel_<name> OUTPUT <output> [EXPORT_NAME <name>] SOURCES <file>... [LINKS <target>...])
# builds lib<output>.so.<QEL_RUNTIME_SOVERSION>, which is linked as qel::<name>.
# EXPORT_NAME is the target's name in the installed package, after "qelrt::"; a library
# without one is not installed.
function(qel_add_runtime_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OUTPUT;EXPORT_NAME" "SOURCES;LINKS")
  # Each library carries its own copy of the one failure routine, unexported, and the
  # note that marks it as ours.
  add_library(${target} SHARED ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/runtime/common/failure.cpp
    ${PROJECT_SOURCE_DIR}/runtime/common/library_note.cpp)
  string(REGEX REPLACE "^qel_" "qel::" alias ${target})
  add_library(${alias} ALIAS ${target})
  qel_mark_shipped(${target})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME ${arg_OUTPUT}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${QEL_RUNTIME_SOVERSION}
    INSTALL_RPATH "$ORIGIN"
    BUILD_WITH_INSTALL_RPATH ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    INTERPROCEDURAL_OPTIMIZATION ${QEL_RUNTIME_IPO})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/runtime/common)
  # The note's assembly names the argument record, which link-time optimisation would rename.
  set_source_files_properties(${PROJECT_SOURCE_DIR}/runtime/common/library_note.cpp
    TARGET_DIRECTORY ${target} PROPERTIES COMPILE_OPTIONS -fno-lto)
  # No start files: the libraries have no constructors, and so carry none of the weak
  # symbols the loader would look up for them at every start (a static object with a
  # destructor fails to link instead).
  target_link_options(${target} PRIVATE LINKER:--no-undefined -nostartfiles)
  # In the build, private: a program names each library itself, with the feature that
  # keeps it needed.  Installed, whoever links a library that stands on another links
  # that one too, as the package's targets say.
  target_link_libraries(${target} PUBLIC qel::runtime_headers PRIVATE ${arg_LINKS})
  foreach(link IN LISTS arg_LINKS)
    get_target_property(link_export_name ${link} EXPORT_NAME)
    target_link_libraries(${target} INTERFACE "$<INSTALL_INTERFACE:qelrt::${link_export_name}>")
  endforeach()
  if(arg_EXPORT_NAME)
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${arg_EXPORT_NAME})
    install(TARGETS ${target} EXPORT qelrtTargets
      LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)
  endif()
endfunction()

# The options every target of ours is built with, and what the shipped code (the runtime
# libraries, the harness and the programs) is built with on top of them.

# qel::warnings: the warnings every target of ours compiles with (qel_link_warnings
# links it into each).
add_library(qel_warnings INTERFACE)
add_library(qel::warnings ALIAS qel_warnings)
target_compile_options(qel_warnings INTERFACE -Wall -Wextra)
# GCC 12 reports overlapping copies inside std::string's operator+ at -O3 that cannot
# happen (its -Wrestrict false positive on "text" + string chains); later versions do not.
target_compile_options(qel_warnings INTERFACE
  $<$<AND:$<COMPILE_LANG_AND_ID:CXX,GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)

# qel_link_warnings(<directory>): links qel::warnings into every target built in
# <directory> and the directories below it that are this project's own (not one of
# GoogleTest's sources built here).
function(qel_link_warnings directory)
  get_directory_property(source_dir DIRECTORY ${directory} SOURCE_DIR)
  cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source_dir}" ours)
  if(NOT ours)
    return()
  endif()
  get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_link_libraries(${target} PRIVATE qel::warnings)
    endif()
  endforeach()
  get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    qel_link_warnings(${subdirectory})
  endforeach()
endfunction()

# qel_link_without_cxx_runtime(): lets the shipped code link without libstdc++ and
# libgcc_s, for the calling directory and the directories added after it.
#
# Shipped targets are linked by the C driver (qel_mark_shipped), so that a use of the C++
# run-time library fails at link time instead of creeping in.  CMake would still add the
# C++ implicit libraries to the C driver's line of a target with C++ objects, so they are
# emptied here; it reads them per directory when it writes link lines, and shipped
# targets are made in several, so this holds for the whole project.  Every other C++
# target is linked by the C++ driver, which adds libstdc++ itself, so nothing else loses
# anything.  The linkage test (tests/check_linkage.sh) fails when a shipped file needs
# either library after all.
function(qel_link_without_cxx_runtime)
  set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "" PARENT_SCOPE)
endfunction()
qel_link_without_cxx_runtime()

# qel::shipped_options: C++ without exceptions or RTTI, and the linker's options of the
# shipped files.
add_library(qel_shipped_options INTERFACE)
add_library(qel::shipped_options ALIAS qel_shipped_options)
target_compile_options(qel_shipped_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
target_link_options(qel_shipped_options INTERFACE LINKER:--enable-new-dtags,-z,noseparate-code,-O1)

# qel_mark_shipped(<target>): builds and links the target as shipped code, and records it
# for the linkage test.
function(qel_mark_shipped target)
  target_link_libraries(${target} PRIVATE qel::shipped_options)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
  set_property(GLOBAL APPEND PROPERTY QEL_SHIPPED_TARGETS ${target})
endfunction()

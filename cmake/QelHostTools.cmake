# In a cross build the runner and qelgen stay host programs: a host build of this project
# inside the build tree makes them, and they are copied into the build's bin/, where they
# find the target's programs (qelgen-run among them), libraries and tracer as they do in
# a native build.  They run the target's programs through the emulator given with --wrap.
include(ExternalProject)
set(host_tools qelsuite qelgen)
set(host_build ${PROJECT_BINARY_DIR}/host-tools)
set(built_tools "")
set(host_tool_files "")
foreach(tool IN LISTS host_tools)
  list(APPEND built_tools ${host_build}/${CMAKE_INSTALL_BINDIR}/${tool})
  list(APPEND host_tool_files ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${tool})
endforeach()
ExternalProject_Add(qel_host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_build}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQEL_BUILD_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_build} --target ${host_tools}
  INSTALL_COMMAND ${CMAKE_COMMAND} -E copy ${built_tools} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${host_tool_files}
  USES_TERMINAL_BUILD ON)
foreach(tool IN LISTS host_tools)
  add_executable(${tool} IMPORTED GLOBAL)
  # A host program: CTest starts it directly, not through the target's emulator.
  set_target_properties(${tool} PROPERTIES
    IMPORTED_LOCATION ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${tool}
    CROSSCOMPILING_EMULATOR "")
endforeach()
install(PROGRAMS ${host_tool_files} DESTINATION ${CMAKE_INSTALL_BINDIR})

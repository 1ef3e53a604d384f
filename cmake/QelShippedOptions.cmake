# What the shipped code (the runtime libraries, the harness and the programs) is built
# with: C++ without exceptions or RTTI, linked by the C driver so that neither libstdc++
# nor libgcc_s can creep in (a use of the C++ run-time library fails at link time instead).
#
# For the whole project, because CMake reads it per directory when it writes link lines
# and shipped targets are made in several: CMake would add the C++ implicit libraries to
# the C driver's line of a target with C++ objects.  Every other C++ target is linked by
# the C++ driver, which adds libstdc++ itself, so nothing else loses anything.
set(CMAKE_CXX_IMPLICIT_LINK_LIBRARIES "")
add_library(qel_shipped_options INTERFACE)
target_compile_options(qel_shipped_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics>)
target_link_options(qel_shipped_options INTERFACE LINKER:--enable-new-dtags,-z,noseparate-code,-O1)

# qel_mark_shipped(<target>): builds and links the target as shipped code.
function(qel_mark_shipped target)
  target_link_libraries(${target} PRIVATE qel_shipped_options)
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE C)
endfunction()

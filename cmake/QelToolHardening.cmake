# qel::tool_hardening: what a distribution builds its programs with, for the tools and
# the tracer's library: stack protection, the checked forms of the C library's string and
# memory functions (_FORTIFY_SOURCE, which needs the optimiser) and relocations made
# read-only after every symbol is bound at start (-z relro, -z now).  The shipped code
# (programs, runtime libraries, qelprobe-call) is left without it: binding every symbol
# at start is what its start-up must not pay.  The sanitized and fuzzing builds check
# more than this already, and are left alone too.
add_library(qel_tool_hardening INTERFACE)
add_library(qel::tool_hardening ALIAS qel_tool_hardening)
if(NOT QEL_SANITIZE AND NOT QEL_FUZZ)
  target_compile_options(qel_tool_hardening INTERFACE -fstack-protector-strong
    $<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>)
  target_link_options(qel_tool_hardening INTERFACE LINKER:-z,relro,-z,now)
endif()

# qel_harden_tools(<directory>): links qel::tool_hardening into every target built in
# <directory> and below it that is not shipped code.
function(qel_harden_tools directory)
  get_property(shipped GLOBAL PROPERTY QEL_SHIPPED_TARGETS)
  get_directory_property(targets DIRECTORY ${directory} BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$" AND NOT target IN_LIST shipped)
      target_link_libraries(${target} PRIVATE qel::tool_hardening)
    endif()
  endforeach()
  get_directory_property(subdirectories DIRECTORY ${directory} SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    qel_harden_tools(${subdirectory})
  endforeach()
endfunction()

# How the tests start the build's own executables: directly in a native build; in a cross
# build through the emulator (CMAKE_CROSSCOMPILING_EMULATOR).
#   QEL_SUITE_WRAP      the runner's options that run each program through the emulator
#   qel_launch_path(<variable> <target>)
#                       sets <variable> to a path that starts <target> on its own: the
#                       executable itself, or a script that starts it under the emulator
set(QEL_SUITE_WRAP "")
if(CMAKE_CROSSCOMPILING)
  list(JOIN CMAKE_CROSSCOMPILING_EMULATOR " " qel_emulator_command)
  set(QEL_SUITE_WRAP --wrap "${qel_emulator_command}")
endif()

function(qel_launch_path variable target)
  if(NOT CMAKE_CROSSCOMPILING)
    set(${variable} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    return()
  endif()
  set(launcher ${CMAKE_CURRENT_BINARY_DIR}/launch/${target})
  file(GENERATE OUTPUT ${launcher}
    CONTENT "#!/bin/sh\nexec ${qel_emulator_command} $<TARGET_FILE:${target}> \"$@\"\n"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(${variable} ${launcher} PARENT_SCOPE)
endfunction()

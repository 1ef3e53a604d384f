# What both cross toolchain files share: Debian's cross compilers for QEL_TARGET_TRIPLE,
# the target's libraries and headers from its directory under /usr, and qemu-user to run
# what is built (CTest runs target executables through CMAKE_CROSSCOMPILING_EMULATOR).
# The statically linked qemu is preferred: the dynamically linked one is itself started
# by the host's loader, which then reads the LD_PRELOAD and LD_LIBRARY_PATH meant for the
# target program (the tracer, another runtime) and complains of their wrong ELF class.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${QEL_TARGET_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${QEL_TARGET_TRIPLE}-g++)

set(QEL_TARGET_ROOT /usr/${QEL_TARGET_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${QEL_TARGET_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(QEL_QEMU NAMES ${QEL_QEMU_NAME}-static ${QEL_QEMU_NAME} REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEL_QEMU} -L ${QEL_TARGET_ROOT})
# The binary utilities that read the target's files, for the linkage check.
set(QEL_TARGET_READELF ${QEL_TARGET_TRIPLE}-readelf)

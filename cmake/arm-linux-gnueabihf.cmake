# Cross build for 32-bit ARM Linux, hard-float (ILP32: 4-byte pointers; char unsigned by
# default).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(QEL_TARGET_TRIPLE arm-linux-gnueabihf)
set(QEL_QEMU_NAME qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/QelCrossTarget.cmake)

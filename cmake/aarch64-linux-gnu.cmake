# Cross build for 64-bit ARM Linux (LP64: 8-byte pointers; char unsigned by default).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(QEL_TARGET_TRIPLE aarch64-linux-gnu)
set(QEL_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/QelCrossTarget.cmake)

# Cross-builds for 64-bit ARM Linux with Debian's cross toolchain and the :arm64 library packages
# (scripts/test --arm64 installs them). Test and tool executables run under qemu's user-mode
# emulator. It is given no -L root: the cross toolchain's root has a dynamic loader from another
# build of the C library than the :arm64 one every other library comes from, and with the two
# mixed a program's first thread never starts. The :arm64 C library puts its own loader at
# /lib/ld-linux-aarch64.so.1, where an arm64 program looks for it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)

# GCC fuses a multiply and an add into one rounding on aarch64 unless told not to, which x86-64
# never does: the same seed would give different worlds and different hashes of computed samples.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)

# Libraries and headers from the arm64 packages (multiarch paths under /usr); programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

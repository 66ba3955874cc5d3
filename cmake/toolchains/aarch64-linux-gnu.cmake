# Cross build for 64-bit ARM Linux (aarch64) on a Debian amd64 machine, with Debian's cross
# compiler and the arm64 libraries installed through multiarch (/usr/lib/aarch64-linux-gnu).
# scripts/setup-arm64.sh installs both; scripts/cross-arm64.sh configures with this file.
#
# The compiler's default target (ARMv8-A) is what every 64-bit ARM CPU runs, Raspberry Pi 4
# included; Advanced SIMD and its fused multiply-add are part of it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries, headers and CMake packages of the target: the multiarch folders, found through
# the library architecture (never the amd64 ones). Programs run here are this machine's.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")

# Test programs run under user-mode emulation, with the loader and libraries of multiarch (the
# cross toolchain's loader is another glibc build than multiarch's libc: tests/arm64/run-arm64.sh).
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# Cross build for Windows x64 on a Debian amd64 machine, with Debian's MinGW-w64 compilers (GCC
# 12, posix threads) and the MinGW libraries under /usr/x86_64-w64-mingw32. scripts/setup-win64.sh
# installs them; scripts/cross-win64.sh configures with this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_mingw}-windres)
set(CMAKE_AR ${_mingw}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${_mingw}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries, headers and CMake packages of the target only; programs run here are this machine's.
# VESK_WIN64_DEPS is the prefix of the libraries built for MinGW from Debian's sources.
set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} ${VESK_WIN64_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VESK_WIN64_DEPS)

# The binaries carry the compiler's runtime (libgcc, libstdc++, winpthreads, libssp) inside:
# they need only Windows' own DLLs.
foreach(_kind EXE SHARED MODULE)
    set(CMAKE_${_kind}_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
endforeach()

# The same commit gives the same bytes: no link time in the PE header.
add_link_options(-Wl,--no-insert-timestamp)

# GCC does not realign Windows' 16-byte stack for 32- and 64-byte vectors: a spilled __m256 or
# __m512 written with an aligned move would fault. The assembler makes every such move the
# unaligned form (as fast on aligned data on every CPU with AVX).
add_compile_options(-Wa,-muse-unaligned-vector-move)

# Test programs run under Wine (tests/windows/run-wine.sh sets up its prefix).
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tests/windows/run-wine.sh)

# Libraries found by CMake are linked statically too (FindZLIB would pick the DLL's import library).
set(ZLIB_USE_STATIC_LIBS ON)

# What the build does differently on targets other than x86-64 (64-bit ARM above all).
#
# Baseline x86-64 has no fused multiply-add, so there a * b + c is always two roundings unless
# a file is compiled for FMA (the engine's AVX2 and AVX-512 kernels, which fuse only where the
# code says so). AArch64 always has it, and GCC fuses such expressions on its own, differently
# in each inlined copy: the recursions' "same bits however the host splits its blocks" would
# no longer hold, nor the glue's exact numbers. So the whole project evaluates the formulas as
# written, as on x86-64; the NEON kernels still fuse where they ask for it.
if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    add_compile_options(-ffp-contract=off)
endif()

# The Debian package's architecture is the target's, not this machine's (CPack would ask dpkg).
if(CMAKE_CROSSCOMPILING)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|amd64)$")
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
    endif()
endif()

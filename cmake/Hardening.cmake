# The release binaries carry the distribution's hardening, as Debian 12's dpkg-buildflags
# gives it with hardening=+all: stack protector, fortified libc calls, full RELRO with
# immediate binding, and position-independent executables. None of these touches the
# arithmetic: the compiler evaluates the same formulas in the same order, so every number
# the engine and the glue compute is unchanged. On Windows (MinGW) the linker's equivalents:
# ASLR with high-entropy addresses, and DEP.
#
# The sanitizer and fuzzing builds have their own instrumentation and leave this out.
option(VESK_HARDEN "Build with the distribution's hardening flags" ON)

if(VESK_HARDEN AND VESK_SANITIZE STREQUAL "" AND NOT VESK_FUZZ)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    # _FORTIFY_SOURCE needs the optimiser to know object sizes; a debug build would only warn.
    add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    if(WIN32)
        add_link_options(-Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat)
        # MinGW's stack protector and fortified calls live in libssp: the driver adds it when
        # linking with the flag (statically, with the toolchain's -static).
        add_link_options(-fstack-protector-strong)
    else()
        add_link_options(-Wl,-z,relro -Wl,-z,now)
        # Debian 13's flags add stack clash protection and, on x86-64, Intel CET's
        # instrumentation (-fcf-protection), as its dpkg-buildflags gives them; Debian 12's
        # binaries stay as they were. (Neither release's glibc start files carry CET's
        # property, so the linked binaries do not claim it.) None touches the arithmetic.
        if(EXISTS /etc/os-release AND NOT CMAKE_CROSSCOMPILING)
            file(STRINGS /etc/os-release _vesk_os REGEX "^VERSION_ID=")
            string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" _vesk_os "${_vesk_os}")
            if(_vesk_os MATCHES "^[0-9]+$" AND _vesk_os GREATER_EQUAL 13)
                add_compile_options(-fstack-clash-protection)
                if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
                    add_compile_options(-fcf-protection)
                endif()
            endif()
        endif()
        # With position-independent code on (the top-level file sets it), executables link as PIE.
        include(CheckPIESupported)
        check_pie_supported(LANGUAGES C CXX)
    endif()
endif()

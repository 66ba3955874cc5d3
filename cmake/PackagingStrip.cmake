# Stripped binaries in the package, their symbols kept beside the build.
#
# When the install strips (cpack, whose CPACK_STRIP_FILES asks for it, or
# `cmake --install --strip`), each of Vesk's installed binaries is stripped as
# Debian's dh_strip does (--strip-unneeded for shared objects; no .comment, no .note), after
# its symbols are copied to
#   <build>/debug-symbols/usr/lib/debug/.build-id/<2 hex>/<38 hex>.debug
# named by the binary's build ID (which the linker computes from the binary's contents), the
# layout gdb and the elfutils look in. packaging/make-deb.sh keeps that folder beside the
# package. Include at the end of Install.cmake, after every binary's install rule.

set(VESK_DEBUG_SYMBOLS_DIR ${CMAKE_BINARY_DIR}/debug-symbols)

set(vesk_strip_code [[
    if(CMAKE_INSTALL_DO_STRIP)
        file(REMOVE_RECURSE "@VESK_DEBUG_SYMBOLS_DIR@")
        # Vesk's own binaries only, by name: the prefix may be /usr, and cpack installs each
        # component in a pass of its own, so this pass's install manifest does not list them.
        set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB candidates LIST_DIRECTORIES false "${root}/bin/vesk" "${root}/bin/vesk-render"
             "${root}/lib/vst3/Vesk.vst3/Contents/*/*.so" "${root}/lib/lv2/Vesk.lv2/*.so"
             "${root}/lib/clap/Vesk.clap")
        foreach(binary IN LISTS candidates)
            file(READ "${binary}" magic LIMIT 4 HEX)
            if(NOT magic STREQUAL "7f454c46")
                continue()
            endif()
            execute_process(COMMAND "@CMAKE_READELF@" -n "${binary}" OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
            if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
                message(FATAL_ERROR "${binary} has no build ID: its symbols could not be found again")
            endif()
            set(debug_file "@VESK_DEBUG_SYMBOLS_DIR@/usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
            get_filename_component(debug_dir "${debug_file}" DIRECTORY)
            file(MAKE_DIRECTORY "${debug_dir}")
            execute_process(COMMAND "@CMAKE_OBJCOPY@" --only-keep-debug "${binary}" "${debug_file}" COMMAND_ERROR_IS_FATAL ANY)
            file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
            if(binary MATCHES "\\.(so|clap)$")
                set(how --strip-unneeded)
            else()
                set(how --strip-all)
            endif()
            execute_process(COMMAND "@CMAKE_STRIP@" ${how} --remove-section=.comment --remove-section=.note "${binary}"
                            COMMAND_ERROR_IS_FATAL ANY)
            message(STATUS "Stripped: ${binary} (symbols: ${debug_file})")
        endforeach()
    endif()
]])
string(CONFIGURE "${vesk_strip_code}" vesk_strip_code @ONLY)
install(CODE "${vesk_strip_code}")

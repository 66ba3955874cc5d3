# JUCE compiled from a mended copy of the installed modules.
#
# A few faults of the installed JUCE ship inside every plug-in built with it (see
# juce-mends/<version>.cmake for each one and why: one set per JUCE version the project
# builds with, Debian 12's 7.0.5 and Debian 13's 8.0.6, the mends both share in juce-mends/shared/).
# The build copies the installed module tree into
# the build folder, applies the project's own small changes to that copy, and points every
# JUCE target at it, so that the plug-in, its wrappers, the tests and the tools are all built
# from one JUCE. Nothing of JUCE is kept in the repository. Each change names the exact text
# it replaces: when an upgraded JUCE no longer contains it, configuring stops with an error,
# so the change is looked at again instead of silently lost.
#
# Include after find_package(JUCE) and before any target uses JUCE.

set(VESK_JUCE_ORIGINAL_MODULES "${JUCE_MODULES_DIR}")
set(VESK_JUCE_MODULES "${CMAKE_BINARY_DIR}/juce-mended/modules")
set(_vesk_mended_files "")

# vesk_juce_mend(<file under modules/> <why> <text to find> <replacement>)
# The text must occur exactly once in the installed file (line endings aside).
function(vesk_juce_mend file why find replace)
    set(_source "${VESK_JUCE_ORIGINAL_MODULES}/${file}")
    if(NOT EXISTS "${_source}")
        message(FATAL_ERROR "JUCE mend '${why}': ${_source} does not exist in the installed JUCE")
    endif()
    get_property(_pending GLOBAL PROPERTY "VESK_JUCE_MENDED_${file}")
    if(NOT _pending)
        file(READ "${_source}" _pending)
        string(REPLACE "\r\n" "\n" _pending "${_pending}")
    endif()
    string(FIND "${_pending}" "${find}" _first)
    string(FIND "${_pending}" "${find}" _last REVERSE)
    if(_first EQUAL -1)
        message(FATAL_ERROR "JUCE mend '${why}': the text it replaces is gone from ${_source}. "
                            "The installed JUCE changed: check whether the fault is still there and update ${_vesk_mend_set}.")
    endif()
    if(NOT _first EQUAL _last)
        message(FATAL_ERROR "JUCE mend '${why}': the text it replaces occurs more than once in ${_source}.")
    endif()
    string(REPLACE "${find}" "${replace}" _pending "${_pending}")
    set_property(GLOBAL PROPERTY "VESK_JUCE_MENDED_${file}" "${_pending}")
    set_property(GLOBAL APPEND PROPERTY VESK_JUCE_MENDED_FILES "${file}")
    set_property(GLOBAL APPEND PROPERTY VESK_JUCE_MENDS "${why}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_source}")
endfunction()

# The set of mends written for the JUCE that was found. A JUCE the project has no set for
# stops here: its faults have not been looked at, and building on would ship them unseen.
file(GLOB _vesk_known_sets RELATIVE "${CMAKE_CURRENT_LIST_DIR}/juce-mends" "${CMAKE_CURRENT_LIST_DIR}/juce-mends/*.cmake")
string(REPLACE ".cmake" "" _vesk_known_versions "${_vesk_known_sets}")
list(JOIN _vesk_known_versions ", " _vesk_known_versions)
set(_vesk_mend_set "${CMAKE_CURRENT_LIST_DIR}/juce-mends/${JUCE_VERSION}.cmake")
if(NOT JUCE_VERSION OR NOT EXISTS "${_vesk_mend_set}")
    message(FATAL_ERROR "JUCE ${JUCE_VERSION} (${JUCE_MODULES_DIR}): Vesk knows the faults of JUCE "
                        "${_vesk_known_versions} only and has no set of mends for this one. Build with one of "
                        "those (Debian 12: 7.0.5, Debian 13: 8.0.6), or look at each mend of the nearest set "
                        "on this JUCE and write cmake/juce-mends/${JUCE_VERSION}.cmake.")
endif()
# VESK_JUCE_MENDS=OFF builds from an untouched copy: only to show a fault of the installed
# JUCE with the test that found it, never for anything shipped.
option(VESK_JUCE_MENDS "Apply the project's mends to JUCE (OFF only to show JUCE's own faults)" ON)
if(VESK_JUCE_MENDS)
    include("${_vesk_mend_set}")
else()
    message(WARNING "JUCE ${JUCE_VERSION}: building WITHOUT the project's mends (VESK_JUCE_MENDS=OFF), to show JUCE's own faults")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_vesk_mend_set}")
get_property(_vesk_mend_names GLOBAL PROPERTY VESK_JUCE_MENDS)
list(LENGTH _vesk_mend_names _vesk_mend_count)
message(STATUS "JUCE ${JUCE_VERSION} from ${VESK_JUCE_ORIGINAL_MODULES}: ${_vesk_mend_count} mends")
foreach(_name IN LISTS _vesk_mend_names)
    message(STATUS "  mend: ${_name}")
endforeach()

# The untouched files are copied (file(COPY) keeps their time stamps and skips what is
# already there); a mended file is written only when its text changes, so reconfiguring
# does not rebuild JUCE.
get_property(_vesk_mended_files GLOBAL PROPERTY VESK_JUCE_MENDED_FILES)
list(REMOVE_DUPLICATES _vesk_mended_files)
set(_vesk_exclusions "")
foreach(_file IN LISTS _vesk_mended_files)
    string(REGEX REPLACE "([][+.*()^$])" "\\\\\\1" _escaped "${_file}")
    list(APPEND _vesk_exclusions REGEX "/${_escaped}$" EXCLUDE)
endforeach()
file(COPY "${VESK_JUCE_ORIGINAL_MODULES}/" DESTINATION "${VESK_JUCE_MODULES}" ${_vesk_exclusions})
foreach(_file IN LISTS _vesk_mended_files)
    get_property(_text GLOBAL PROPERTY "VESK_JUCE_MENDED_${_file}")
    set(_target "${VESK_JUCE_MODULES}/${_file}")
    set(_current "")
    if(EXISTS "${_target}")
        file(READ "${_target}" _current)
    endif()
    if(NOT _current STREQUAL _text)
        file(WRITE "${_target}" "${_text}")
    endif()
endforeach()
# A file mended before but not now has just been copied back with the installed file's old
# time stamp, which is older than what was built from the mended text: touch it so that it
# is compiled again.
set(_vesk_mended_list "${VESK_JUCE_MODULES}/../mended-files.txt")
if(EXISTS "${_vesk_mended_list}")
    file(STRINGS "${_vesk_mended_list}" _previously_mended)
    foreach(_file IN LISTS _previously_mended)
        if(NOT _file IN_LIST _vesk_mended_files)
            file(TOUCH_NOCREATE "${VESK_JUCE_MODULES}/${_file}")
        endif()
    endforeach()
endif()
list(JOIN _vesk_mended_files "\n" _vesk_mended_lines)
file(WRITE "${_vesk_mended_list}" "${_vesk_mended_lines}\n")
list(LENGTH _vesk_mended_files _count)
message(STATUS "JUCE: building from ${VESK_JUCE_MODULES} (${_count} files mended)")

# Every JUCE target that find_package(JUCE) made refers to the installed modules by path:
# point its sources, include folders and module path at the mended copy instead.
get_property(_vesk_targets DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
foreach(_target IN LISTS _vesk_targets)
    if(NOT _target MATCHES "^juce_")
        continue()
    endif()
    foreach(_property INTERFACE_SOURCES INTERFACE_INCLUDE_DIRECTORIES INTERFACE_LINK_DIRECTORIES
                      INTERFACE_JUCE_MODULE_PATH INTERFACE_JUCE_MODULE_SOURCES INTERFACE_JUCE_MODULE_HEADERS)
        get_target_property(_value ${_target} ${_property})
        if(_value)
            string(REPLACE "${VESK_JUCE_ORIGINAL_MODULES}" "${VESK_JUCE_MODULES}" _value "${_value}")
            set_target_properties(${_target} PROPERTIES ${_property} "${_value}")
        endif()
    endforeach()
endforeach()
set(JUCE_MODULES_DIR "${VESK_JUCE_MODULES}" CACHE INTERNAL "The JUCE modules the project builds from (mended copy)" FORCE)

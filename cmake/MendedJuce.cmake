# JUCE compiled from a mended copy of the installed modules.
#
# A few faults of the installed JUCE ship inside every plug-in built with it (see
# JuceMends.cmake for each one and why). The build copies the installed module tree into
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
set(_vesk_mend_count 0)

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
                            "The installed JUCE changed: check whether the fault is still there and update cmake/JuceMends.cmake.")
    endif()
    if(NOT _first EQUAL _last)
        message(FATAL_ERROR "JUCE mend '${why}': the text it replaces occurs more than once in ${_source}.")
    endif()
    string(REPLACE "${find}" "${replace}" _pending "${_pending}")
    set_property(GLOBAL PROPERTY "VESK_JUCE_MENDED_${file}" "${_pending}")
    set_property(GLOBAL APPEND PROPERTY VESK_JUCE_MENDED_FILES "${file}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_source}")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/JuceMends.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/JuceMends.cmake)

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

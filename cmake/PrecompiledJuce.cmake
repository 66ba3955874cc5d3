# JUCE's headers precompiled, for the clang build that always starts from nothing: the
# sanitized suite's and the fuzzers' folder (scripts/instrumented-build.sh turns
# VESK_PRECOMPILED_JUCE on). Parsing JUCE's GUI and plug-in headers takes about two seconds
# of every file that includes them; precompiled, a target pays that once, and clang's
# precompiled header (57 MB) takes under three seconds to make. GCC's is 270 MB and takes
# eight: with one for each target it saves too little in the GCC builds, and one shared across
# targets would carry one target's flags into the others (its hidden visibility, among them),
# so those builds leave it off. So does the contributor's build: there every file compiles from
# its own includes (one that forgets an include fails there), and an edit to one header does not
# rebuild every file behind a precompiled one.
#
# Each C++ target that links vesk_juce, directly or through the project's libraries, and has
# at least three files of its own gets a precompiled header of its own (with GoogleTest's in a
# test program), made with its own definitions and flags. Files that set JUCE options before
# including it are left out of it.
option(VESK_PRECOMPILED_JUCE "clang: precompile JUCE's headers in every target that includes them" OFF)
if(NOT VESK_PRECOMPILED_JUCE)
    return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(STATUS "VESK_PRECOMPILED_JUCE is for clang builds: left off with ${CMAKE_CXX_COMPILER_ID}")
    return()
endif()

# Every build-system target defined under DIR.
function(vesk_targets_under dir out)
    get_property(found DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(children DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(child IN LISTS children)
        vesk_targets_under("${child}" below)
        list(APPEND found ${below})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# Whether TARGET links vesk_juce through its own link libraries (not through generator
# expressions, which the project's JUCE links never use).
function(vesk_links_juce target out)
    get_property(seen GLOBAL PROPERTY _vesk_links_juce_${target} SET)
    if(seen)
        get_property(answer GLOBAL PROPERTY _vesk_links_juce_${target})
        set(${out} ${answer} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY _vesk_links_juce_${target} OFF)   # cycles end here
    set(answer OFF)
    get_target_property(type ${target} TYPE)
    set(lists INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        list(APPEND lists LINK_LIBRARIES)
    endif()
    foreach(property IN LISTS lists)
        get_target_property(links ${target} ${property})
        foreach(link IN LISTS links)
            if(link STREQUAL "vesk_juce")
                set(answer ON)
            elseif(TARGET "${link}")
                vesk_links_juce("${link}" below)
                if(below)
                    set(answer ON)
                endif()
            endif()
            if(answer)
                break()
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL PROPERTY _vesk_links_juce_${target} ${answer})
    set(${out} ${answer} PARENT_SCOPE)
endfunction()

vesk_targets_under("${PROJECT_SOURCE_DIR}" _vesk_all_targets)
set(VESK_PRECOMPILED_TARGETS)
foreach(target IN LISTS _vesk_all_targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target STREQUAL "vesk_juce" OR target MATCHES "^Vesk_")   # JUCE's own and its format wrappers
        continue()
    endif()
    vesk_links_juce(${target} uses_juce)
    if(NOT uses_juce)
        continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(own)
    foreach(source IN LISTS sources)
        if(source MATCHES "\\.cpp$" AND NOT source MATCHES "juce_|BinaryData|\\$<")
            if(NOT IS_ABSOLUTE "${source}")
                get_target_property(source_dir ${target} SOURCE_DIR)
                set(source "${source_dir}/${source}")
            endif()
            file(STRINGS "${source}" sets_juce_options REGEX "^#define JUCE_" LIMIT_COUNT 1)
            if(sets_juce_options)
                set_source_files_properties("${source}" TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
            else()
                list(APPEND own "${source}")
            endif()
        endif()
    endforeach()
    list(LENGTH own count)
    if(count LESS 3)
        continue()
    endif()
    set(headers <juce_audio_processors/juce_audio_processors.h> <juce_audio_formats/juce_audio_formats.h>
                <juce_gui_basics/juce_gui_basics.h>)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links MATCHES "GTest::")
        list(APPEND headers <gtest/gtest.h>)   # the test programs' other header every file includes
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
    # Without a time stamp in it, ccache can serve the header's users from its cache.
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    list(APPEND VESK_PRECOMPILED_TARGETS ${target})
endforeach()
message(STATUS "JUCE's headers precompiled for: ${VESK_PRECOMPILED_TARGETS}")

# Instrumented builds for the hardening checks (scripts/sanitize.sh, scripts/fuzz.sh).
#   VESK_SANITIZE=address  AddressSanitizer + UndefinedBehaviorSanitizer
#   VESK_SANITIZE=thread   ThreadSanitizer
#   VESK_FUZZ=ON           the libFuzzer targets too (clang, ASan and UBSan). With
#                          VESK_SANITIZE=address one build folder holds both the suite and the
#                          fuzzers (scripts/instrumented-build.sh), compiled once.
set(VESK_SANITIZE "" CACHE STRING "address or thread: build everything with that sanitizer")
option(VESK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VESK_SANITIZE STREQUAL "address" OR VESK_FUZZ)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # The checks g++ makes. clang's -fsanitize=function also flags the LV2 libraries JUCE
        # carries (serd, sord), which call their C callbacks through pointers typed with void*
        # handles: undefined in C++ on paper, what every C ABI does.
        add_compile_options(-fno-sanitize=function)
    endif()
    add_link_options(-fsanitize=address,undefined)
elseif(VESK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VESK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VESK_SANITIZE must be address or thread")
endif()

if(VESK_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "VESK_FUZZ needs clang (libFuzzer): CC=clang CXX=clang++")
    endif()
    # The coverage that guides the fuzzers goes only into what they drive (the plug-in's state
    # and parameter code, and JUCE's readers under it; the top-level file adds it there): the
    # engine's sample loops, which the sanitized suite runs for minutes, stay without it.
    set(VESK_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
endif()

if(NOT VESK_SANITIZE STREQUAL "" OR VESK_FUZZ)
    # Instrumented code is compiled for its checks, not its speed: -O1, which the sanitizers
    # ask for, and line tables only, which is all a report needs to name file and line. With
    # g++ at -O2 and full debug information, JUCE's GUI module alone took four minutes to
    # compile under ASan and UBSan; at -O1 with line tables, 100 s, and with clang 60 s.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        set(_lines -gline-tables-only)
    else()
        set(_lines -g1)
    endif()
    foreach(_lang C CXX)
        set(CMAKE_${_lang}_FLAGS_RELWITHDEBINFO "-O1 ${_lines} -DNDEBUG")
    endforeach()
    # Code the suite spends little time in is compiled without optimisation: the checks stay
    # whole (optimising can only take some away), and clang builds it up to four times faster
    # (JUCE's GUI module: 62 s at -O1, 15 s at -O0). Of JUCE, the GUI module (not the renderer
    # in juce_graphics, which every faceplate test draws through), its extras, the devices and
    # the app utilities; the fuzzers' modules, the audio files' readers and writers and all of
    # the plug-in's own code keep -O1. The test programs of the JUCE side too
    # (tests/CMakeLists.txt): the work they check runs in the libraries they link.
    set(VESK_INSTRUMENTED_UNOPTIMISED_JUCE juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_utils)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # clang links its sanitizer runtime statically into executables only, so the plug-in's
        # shared objects (linked with --no-undefined) could not find it: every binary takes the
        # shared runtime instead, as g++ does, found through the run path.
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                        OUTPUT_VARIABLE _runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
        get_filename_component(_runtime_dir "${_runtime}" DIRECTORY)
        add_link_options(-shared-libsan "LINKER:-rpath,${_runtime_dir}")
    endif()
endif()

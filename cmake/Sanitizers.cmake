# Instrumented builds for the hardening checks (scripts/sanitize.sh, scripts/fuzz.sh).
#   VESK_SANITIZE=address  AddressSanitizer + UndefinedBehaviorSanitizer
#   VESK_SANITIZE=thread   ThreadSanitizer
#   VESK_FUZZ=ON           clang libFuzzer targets (with ASan and UBSan)
set(VESK_SANITIZE "" CACHE STRING "address or thread: build everything with that sanitizer")
option(VESK_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(VESK_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(VESK_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT VESK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "VESK_SANITIZE must be address or thread")
endif()

if(VESK_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

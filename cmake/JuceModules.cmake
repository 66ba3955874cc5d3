# All JUCE modules the project uses, compiled once into one static library that the
# plug-in, the tests and the tools link. The plug-in formats' wrapper code is not part of
# it: juce_add_plugin adds that to the format targets only.
add_library(vesk_juce STATIC)

target_link_libraries(vesk_juce
    PRIVATE
        juce::juce_audio_utils
        juce::juce_audio_processors
        juce::juce_audio_formats
        juce::juce_audio_devices
        juce::juce_gui_extra
    PUBLIC
        juce::juce_recommended_config_flags)

# Configuration shared by the library and every target that includes JUCE headers, so
# that both sides see the same classes.
set(VESK_JUCE_DEFINITIONS
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    # The Standalone joins a JACK graph (jackd, or PipeWire's JACK) beside ALSA. JUCE
    # loads libjack when the app starts, if it is there: nothing links it, so the package
    # needs no JACK. The headers come from libjack-jackd2-dev.
    JUCE_JACK=1
    JUCE_JACK_CLIENT_NAME="Vesk")
if(WIN32)
    # Windows: no FLAC or Ogg Vorbis (Debian has no MinGW build of either: vesk-render reads
    # and writes WAV and AIFF there), no JACK, and no LV2 hosting (no LV2 on Windows).
    list(TRANSFORM VESK_JUCE_DEFINITIONS REPLACE "^(JUCE_USE_FLAC|JUCE_USE_OGGVORBIS|JUCE_JACK|JUCE_PLUGINHOST_LV2)=1$" "\\1=0")
endif()
target_compile_definitions(vesk_juce PUBLIC ${VESK_JUCE_DEFINITIONS})

if(WIN32)
    # JUCE's compression (zlib) from the MinGW zlib, linked statically; FreeType, with which the
    # faceplate reads its fonts' character maps, built from Debian's sources (scripts/cross-win64.sh).
    find_package(ZLIB REQUIRED)
    find_package(Freetype REQUIRED)
    target_link_libraries(vesk_juce PUBLIC Freetype::Freetype ZLIB::ZLIB)
else()
    # Debian builds FLAC and Ogg Vorbis against the system libraries.
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(VESK_CODECS REQUIRED IMPORTED_TARGET flac vorbis vorbisenc vorbisfile ogg)
    target_link_libraries(vesk_juce PUBLIC PkgConfig::VESK_CODECS)
endif()

# Consumers need the module headers and the link dependencies (X11, freetype, png, ...)
# but not the module sources again.
target_include_directories(vesk_juce INTERFACE
    $<TARGET_PROPERTY:vesk_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(vesk_juce INTERFACE
    $<TARGET_PROPERTY:vesk_juce,COMPILE_DEFINITIONS>)
if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    target_link_libraries(vesk_juce INTERFACE juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
endif()
foreach(_dep juce_core juce_events juce_graphics juce_gui_basics juce_gui_extra juce_audio_devices juce_audio_basics)
    if(TARGET juce::pkgconfig_${_dep}_LINUX_DEPS)
        target_link_libraries(vesk_juce INTERFACE juce::pkgconfig_${_dep}_LINUX_DEPS)
    endif()
endforeach()
find_package(Threads REQUIRED)
target_link_libraries(vesk_juce INTERFACE Threads::Threads ${CMAKE_DL_LIBS})

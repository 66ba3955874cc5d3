# A cross build (for arm64 on this amd64 machine) cannot run what it builds, and two build
# steps run built programs to write files: vesk-lv2-ttl writes the LV2 bundle's description,
# and vesk-make-presets saves the factory presets from the built VST3. What they write is
# text and data, the same bytes on every architecture, so a cross build takes these files
# from the build machine's own build of the same commit, VESK_HOST_BUILD_DIR
# (scripts/cross-arm64.sh builds it first) instead of running those steps under emulation:
#
#   Vesk.lv2/manifest.ttl, Vesk.ttl           from the host's LV2 bundle
#   presets/values.tsv                        the presets' values as the build made them
#   presets/vst3/*.vstpreset                  the VST3 preset files
#   presets/lv2/Vesk-presets.lv2/             the LV2 preset bundle
#
# tests/arm64 runs both steps once under emulation and checks the bytes are the same.

set(VESK_HOST_BUILD_DIR "" CACHE PATH
    "Cross builds: the build folder of this commit for the build machine, whose LV2 TTL and preset files are taken")
if(NOT CMAKE_CROSSCOMPILING)
    return()
endif()
if(NOT VESK_HOST_BUILD_DIR)
    message(FATAL_ERROR "A cross build needs VESK_HOST_BUILD_DIR (the build machine's build of the same commit, "
                        "for the LV2 TTL and the factory presets): scripts/cross-arm64.sh sets it")
endif()
get_filename_component(VESK_HOST_BUILD_DIR "${VESK_HOST_BUILD_DIR}" ABSOLUTE)
# plugin/lv2 copies the description next to the freshly linked library.
set(VESK_LV2_TTL_FROM "${VESK_HOST_BUILD_DIR}/lv2/Vesk.lv2")

# The factory presets: tools/presets calls this in place of saving them from the built plug-ins.
function(vesk_presets_from_host)
    set(_host "${VESK_HOST_BUILD_DIR}/presets")
    add_custom_command(
        OUTPUT ${VESK_PRESETS_DIR}/values.tsv
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${VESK_PRESETS_DIR}/vst3 ${VESK_PRESETS_DIR}/lv2
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${_host}/vst3 ${VESK_PRESETS_DIR}/vst3
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${_host}/lv2 ${VESK_PRESETS_DIR}/lv2
        COMMAND ${CMAKE_COMMAND} -E copy ${_host}/values.tsv ${VESK_PRESETS_DIR}/values.tsv
        DEPENDS ${_host}/values.tsv ${VESK_PRESET_SOURCE}
        COMMENT "Taking the factory presets from the build machine's build (${VESK_HOST_BUILD_DIR})"
        VERBATIM)
    add_custom_target(vesk_presets ALL DEPENDS ${VESK_PRESETS_DIR}/values.tsv)
endfunction()

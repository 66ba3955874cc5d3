# Where `cmake --install` puts Vesk, and the Debian package made from the same rules.
#
#   <prefix>/lib/vst3/Vesk.vst3          the VST3 bundle
#   <prefix>/lib/lv2/Vesk.lv2            the LV2 bundle
#   <prefix>/lib/lv2/Vesk-presets.lv2    the factory presets for LV2 hosts
#   <prefix>/lib/clap/Vesk.clap          the CLAP plug-in (one shared object)
#   <prefix>/share/vst3/presets/Corvale/Vesk/*.vstpreset   the factory presets for VST3 hosts
#   <prefix>/bin/vesk                    the Standalone app
#   <prefix>/bin/vesk-render             the offline renderer
#   <prefix>/share/applications/vesk.desktop, share/icons/hicolor/scalable/apps/vesk.svg
#   <prefix>/share/man/man1/vesk.1.gz, vesk-render.1.gz
#   <prefix>/share/metainfo/audio.corvale.vesk.metainfo.xml
#   <prefix>/share/doc/vesk/copyright, changelog.gz
#   <prefix>/share/doc/vesk/fonts/         the licences of the fonts built into the faceplate
#
# With the prefix /usr, hosts find the plug-ins without any setting (/usr/lib/vst3, /usr/lib/lv2
# and /usr/lib/clap are on every Linux host's default search path). scripts/install.sh maps the
# same tree onto ~/.vst3 (presets in ~/.vst3/presets), ~/.lv2, ~/.clap and ~/.local for a
# per-user install.

set(VESK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)

# Installing (and cpack, which installs first) must not build the whole project with its tests
# and benchmarks: the scripts build the five artefacts and the presets, then install.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

get_target_property(vesk_vst3_bundle Vesk_VST3 JUCE_PLUGIN_ARTEFACT_FILE)
get_target_property(vesk_lv2_bundle Vesk_LV2 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${vesk_vst3_bundle}" DESTINATION lib/vst3 USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "${vesk_lv2_bundle}" DESTINATION lib/lv2 USE_SOURCE_PERMISSIONS COMPONENT plugins)
install(DIRECTORY "${VESK_PRESETS_DIR}/lv2/Vesk-presets.lv2" DESTINATION lib/lv2 COMPONENT plugins)
install(PROGRAMS "$<TARGET_FILE:Vesk_CLAP>" DESTINATION lib/clap COMPONENT plugins)
install(DIRECTORY "${VESK_PRESETS_DIR}/vst3/" DESTINATION share/vst3/presets/Corvale/Vesk COMPONENT plugins)
install(PROGRAMS "$<TARGET_FILE:Vesk_Standalone>" DESTINATION bin RENAME vesk COMPONENT app)
install(PROGRAMS "$<TARGET_FILE:vesk-render>" DESTINATION bin COMPONENT cli)

install(FILES ${VESK_PACKAGING_DIR}/vesk.desktop DESTINATION share/applications COMPONENT app)
install(FILES ${VESK_PACKAGING_DIR}/vesk.svg DESTINATION share/icons/hicolor/scalable/apps COMPONENT app)

# The faceplate's fonts are built into the binaries; their licence asks that their copyright
# notices and licence travel with them.
install(FILES ${PROJECT_SOURCE_DIR}/widgets/fonts/Lato.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/LeagueSpartan.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/OSP-DIN.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/OSP-DIN.OFL-1.1.txt
        DESTINATION share/doc/vesk/fonts COMPONENT plugins)

# The copyright file, the changelog, the manual pages and the AppStream metainfo.
include(${CMAKE_CURRENT_LIST_DIR}/PackagingFiles.cmake)
# Stripped binaries when packaging, their symbols kept in the build folder (last: it strips
# what the rules above installed).
include(${CMAKE_CURRENT_LIST_DIR}/PackagingStrip.cmake)

# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh does it).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vesk)
set(CPACK_PACKAGE_VENDOR Corvale)
# A package built on Debian 13 depends on Debian 13's libraries and is built with its JUCE 8:
# its version names the release (1.0.0+deb13), which also sorts it above Debian 12's 1.0.0,
# so that upgrading the system upgrades Vesk.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
if(EXISTS /etc/os-release)
    file(STRINGS /etc/os-release _vesk_release REGEX "^VERSION_ID=")
    string(REGEX REPLACE "^VERSION_ID=\"?([0-9]+)\"?$" "\\1" _vesk_release "${_vesk_release}")
    if(_vesk_release MATCHES "^[0-9]+$" AND _vesk_release GREATER_EQUAL 13)
        set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}+deb${_vesk_release})
    endif()
endif()
set(CPACK_PACKAGE_CONTACT "Corvale <vesk@corvale.audio>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "variable-mu valve compressor plug-in (VST3, LV2, CLAP, Standalone)")
# Debian shows the description as written: lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [[
Vesk is a variable-mu valve compressor for mixing and mastering: a bus
compressor whose ratio grows with the level, with valve and transformer
colour, a program-dependent release, PUNCH, TONE, a sidechain high-pass,
parallel MIX, AUTO GAIN and a one-click glue (AUTO) that listens to the
music and sets the compressor itself.

This package holds the VST3, LV2 and CLAP plug-ins, the factory presets
for VST3 and LV2 hosts, the Standalone app (vesk), which plays through ALSA
or joins a JACK or PipeWire graph, and the offline renderer (vesk-render).]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://corvale.audio")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)          # Depends: computed by dpkg-shlibdeps from the binaries
# The Standalone loads libjack only when it is there: a JACK server is a suggestion.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd2 | pipewire-jack")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)

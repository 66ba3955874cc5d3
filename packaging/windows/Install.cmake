# What the Windows release holds, as `cmake --install build/win64 --prefix STAGE` lays it out;
# packaging/windows/make-release.sh makes the installer and the zip from that tree:
#
#   VST3/Vesk.vst3/Contents/x86_64-win/Vesk.vst3     the VST3 bundle (one DLL, no other DLL needed)
#   CLAP/Vesk.clap                                  the CLAP plug-in (one DLL, no other DLL needed)
#   Presets/*.vstpreset                             the factory presets
#   Vesk.exe                                        the Standalone
#   vesk-render.exe                                 the offline renderer
#   LICENSE.txt, fonts/                             the licence and the faceplate fonts' licences

set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# JUCE's `attrib +s` after linking the VST3 (its folder icon) runs this stand-in (attrib.sh says why).
if(CMAKE_HOST_UNIX)
    add_executable(attrib IMPORTED GLOBAL)
    set_target_properties(attrib PROPERTIES IMPORTED_LOCATION ${CMAKE_CURRENT_LIST_DIR}/attrib.sh)
endif()
get_target_property(vesk_vst3_bundle Vesk_VST3 JUCE_PLUGIN_ARTEFACT_FILE)

install(DIRECTORY "${vesk_vst3_bundle}" DESTINATION VST3)
install(PROGRAMS "$<TARGET_FILE:Vesk_CLAP>" DESTINATION CLAP)
install(DIRECTORY "${VESK_PRESETS_DIR}/vst3/" DESTINATION Presets)
install(PROGRAMS "$<TARGET_FILE:Vesk_Standalone>" DESTINATION .)
install(PROGRAMS "$<TARGET_FILE:vesk-render>" DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION . RENAME LICENSE.txt)
install(FILES ${PROJECT_SOURCE_DIR}/widgets/fonts/Lato.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/LeagueSpartan.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/OSP-DIN.copyright
              ${PROJECT_SOURCE_DIR}/widgets/fonts/OSP-DIN.OFL-1.1.txt
        DESTINATION fonts)

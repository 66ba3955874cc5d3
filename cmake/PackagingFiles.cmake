# What a distribution expects beside the binaries, installed by Install.cmake's rules:
#   <prefix>/share/doc/vesk/copyright       machine-readable: Vesk, the fonts, the JUCE code inside
#                                           (of the JUCE version built with)
#   <prefix>/share/doc/vesk/changelog.gz    from packaging/changelog (Debian's format)
#   <prefix>/share/doc/vesk/vesk-render-report.schema.json   the shape of vesk-render's JSON report
#   <prefix>/share/man/man1/vesk.1.gz, vesk-render.1.gz
#   <prefix>/share/metainfo/audio.corvale.vesk.metainfo.xml   for software centres
# Compressed with gzip -9n: the smallest files, and no name or time in the gzip header, so
# two builds of the same commit give the same bytes.

set(vesk_packaging_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${vesk_packaging_out})

# The changelog's newest entry and the metainfo's newest release name the project's version;
# a release that forgot one of them stops here.
file(STRINGS ${VESK_PACKAGING_DIR}/changelog vesk_changelog_top LIMIT_COUNT 1)
if(NOT vesk_changelog_top MATCHES "^vesk \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog starts with '${vesk_changelog_top}': its newest entry must be version ${PROJECT_VERSION}")
endif()
file(READ ${VESK_PACKAGING_DIR}/audio.corvale.vesk.metainfo.xml vesk_metainfo)
if(NOT vesk_metainfo MATCHES "<releases>[ \t\r\n]*<release version=\"${PROJECT_VERSION}\"")
    message(FATAL_ERROR "packaging/audio.corvale.vesk.metainfo.xml: its newest release must be version ${PROJECT_VERSION}")
endif()

# gzip -9n at configure time; configure_file makes an edit of the source rerun it (the
# manual pages take the version from @PROJECT_VERSION@).
function(vesk_gzip_for_install source name mode)
    configure_file(${source} ${vesk_packaging_out}/${name} ${mode})
    execute_process(COMMAND gzip -9n -c ${vesk_packaging_out}/${name}
                    OUTPUT_FILE ${vesk_packaging_out}/${name}.gz
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "gzip could not compress ${source}")
    endif()
endfunction()

vesk_gzip_for_install(${VESK_PACKAGING_DIR}/vesk.1 vesk.1 @ONLY)
vesk_gzip_for_install(${VESK_PACKAGING_DIR}/vesk-render.1 vesk-render.1 @ONLY)
vesk_gzip_for_install(${VESK_PACKAGING_DIR}/changelog changelog COPYONLY)

install(FILES ${vesk_packaging_out}/vesk.1.gz DESTINATION share/man/man1 COMPONENT app)
install(FILES ${vesk_packaging_out}/vesk-render.1.gz DESTINATION share/man/man1 COMPONENT cli)
# The copyright file names the JUCE the binaries were built with: packaging/copyright.in, our
# comment on how the binaries combine Vesk with that JUCE (packaging/juce-<version>.comment), and
# that JUCE's own paragraphs and licence texts as Debian's juce-modules-source declares them
# (JuceCopyright.cmake reads them from its copyright file).
include(${CMAKE_CURRENT_LIST_DIR}/JuceCopyright.cmake)
set(vesk_juce_comment ${VESK_PACKAGING_DIR}/juce-${JUCE_VERSION}.comment)
if(NOT EXISTS ${vesk_juce_comment})
    message(FATAL_ERROR "No copyright comment for JUCE ${JUCE_VERSION}: write ${vesk_juce_comment}")
endif()
file(READ ${vesk_juce_comment} VESK_BINARIES_COMMENT)
string(REGEX REPLACE "\n+$" "" VESK_BINARIES_COMMENT "${VESK_BINARIES_COMMENT}")
vesk_juce_copyright(/usr/share/doc/juce-modules-source/copyright ${VESK_PACKAGING_DIR}/copyright.in
    "juce_core;juce_events;juce_data_structures;juce_audio_basics;juce_audio_devices;juce_audio_formats;juce_audio_processors;juce_audio_utils;juce_graphics;juce_gui_basics;juce_gui_extra;juce_audio_plugin_client"
    VESK_JUCE_FILES VESK_JUCE_LICENCE_TEXTS)
configure_file(${VESK_PACKAGING_DIR}/copyright.in ${vesk_packaging_out}/copyright @ONLY)

install(FILES ${vesk_packaging_out}/copyright ${vesk_packaging_out}/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/vesk-render-report.schema.json
        DESTINATION share/doc/vesk COMPONENT plugins)
install(FILES ${VESK_PACKAGING_DIR}/audio.corvale.vesk.metainfo.xml DESTINATION share/metainfo COMPONENT app)

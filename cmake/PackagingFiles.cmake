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
# The copyright file names the JUCE the binaries were built with, under the licences Debian's
# JUCE declares for it: packaging/copyright.in with the JUCE version's own paragraphs
# (packaging/juce-<version>.copyright: the header's comment, a blank line, the Files
# paragraphs). Licence texts that only that JUCE's paragraphs name come from Debian's own
# copyright file of juce-modules-source, word for word.
set(vesk_juce_licences_7.0.5 "")
set(vesk_juce_licences_8.0.6 AGPL-3 MIT~old Apache-2.0)
set(vesk_juce_fragment ${VESK_PACKAGING_DIR}/juce-${JUCE_VERSION}.copyright)
if(NOT EXISTS ${vesk_juce_fragment})
    message(FATAL_ERROR "No copyright paragraphs for JUCE ${JUCE_VERSION}: write ${vesk_juce_fragment}")
endif()
file(READ ${vesk_juce_fragment} vesk_juce_fragment_text)
string(FIND "${vesk_juce_fragment_text}" "\n\n" vesk_split)
string(SUBSTRING "${vesk_juce_fragment_text}" 0 ${vesk_split} VESK_BINARIES_COMMENT)
math(EXPR vesk_split "${vesk_split} + 2")
string(SUBSTRING "${vesk_juce_fragment_text}" ${vesk_split} -1 VESK_JUCE_FILES)
set(VESK_JUCE_LICENCE_TEXTS "")
set(vesk_debian_juce_copyright /usr/share/doc/juce-modules-source/copyright)
foreach(licence IN LISTS vesk_juce_licences_${JUCE_VERSION})
    if(NOT EXISTS ${vesk_debian_juce_copyright})
        message(FATAL_ERROR "${vesk_debian_juce_copyright} is missing: the ${licence} text comes from it")
    endif()
    file(READ ${vesk_debian_juce_copyright} vesk_debian_text)
    string(FIND "${vesk_debian_text}" "\nLicense: ${licence}\n" vesk_at)
    if(vesk_at EQUAL -1)
        message(FATAL_ERROR "${vesk_debian_juce_copyright} has no stand-alone ${licence} paragraph")
    endif()
    math(EXPR vesk_at "${vesk_at} + 1")
    string(SUBSTRING "${vesk_debian_text}" ${vesk_at} -1 vesk_paragraph)
    string(FIND "${vesk_paragraph}" "\n\n" vesk_end)
    if(NOT vesk_end EQUAL -1)
        string(SUBSTRING "${vesk_paragraph}" 0 ${vesk_end} vesk_paragraph)
    endif()
    string(APPEND VESK_JUCE_LICENCE_TEXTS "\n\n${vesk_paragraph}")
endforeach()
configure_file(${VESK_PACKAGING_DIR}/copyright.in ${vesk_packaging_out}/copyright @ONLY)

install(FILES ${vesk_packaging_out}/copyright ${vesk_packaging_out}/changelog.gz
              ${PROJECT_SOURCE_DIR}/docs/vesk-render-report.schema.json
        DESTINATION share/doc/vesk COMPONENT plugins)
install(FILES ${VESK_PACKAGING_DIR}/audio.corvale.vesk.metainfo.xml DESTINATION share/metainfo COMPONENT app)

# The editor and the glue button, part of the plug-in shell library.
target_sources(vesk_shell PRIVATE
    ${PROJECT_SOURCE_DIR}/editor/ThemePalette.cpp
    ${PROJECT_SOURCE_DIR}/editor/Suivi.cpp
    ${PROJECT_SOURCE_DIR}/editor/HelpTexts.cpp
    ${PROJECT_SOURCE_DIR}/editor/StatusLine.cpp
    ${PROJECT_SOURCE_DIR}/editor/TooltipLook.cpp
    ${PROJECT_SOURCE_DIR}/editor/FaceplateLayout.cpp
    ${PROJECT_SOURCE_DIR}/editor/Facade.cpp
    ${PROJECT_SOURCE_DIR}/editor/VeskEditor.cpp
    ${PROJECT_SOURCE_DIR}/glue/BoutonAuto.cpp)

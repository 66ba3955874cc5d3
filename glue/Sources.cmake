# The one-click glue, part of the plug-in shell library.
target_sources(vesk_shell PRIVATE
    ${PROJECT_SOURCE_DIR}/glue/Auto.cpp
    ${PROJECT_SOURCE_DIR}/glue/GlueDecision.cpp
    ${PROJECT_SOURCE_DIR}/glue/MusicMeasures.cpp
    ${PROJECT_SOURCE_DIR}/glue/ProbeRun.cpp
    ${PROJECT_SOURCE_DIR}/glue/SettingsWriter.cpp)

# lumeno_shell: the shell's core, as the QML module Lumeno.Shell that every page imports: the
# page router, the audio cues, the shared components (Theme, LText, LButton, SceneHost, Lang,
# the placeholder page) and the transitions. It knows nothing of the dialogs, the menu or the
# pages above it: they follow its signals and install its services.
lumeno_add_qml_module(lumeno_shell
    URI Lumeno.Shell
    DIRS router audio components transitions
    SINGLETONS Theme
    LIBS lumeno_shell_text lumeno_startup lumeno_net lumeno_protocol QCoro6::Core Qt6::Network
         Qt6::QuickControls2 Qt6::Multimedia
)

# The hub's own artwork and sounds, in the core module so that every page can use them:
#   qrc:/lumeno/art/<name>.svg       shared pictures (assets/ui/common)
#   qrc:/lumeno/art/menu/<name>.svg  main-menu pictures (assets/ui/menu)
#   qrc:/lumeno/sounds/<name>.wav    cue clips (assets/sounds, written by tools/lumeno-sounds)
file(GLOB lumeno_art_common CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/ui/common/*.svg)
file(GLOB lumeno_art_menu CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/ui/menu/*.svg)
file(GLOB lumeno_sounds CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.wav)
qt_add_resources(lumeno_shell lumeno_art
    PREFIX "/lumeno/art" BASE ${CMAKE_SOURCE_DIR}/assets/ui/common FILES ${lumeno_art_common})
qt_add_resources(lumeno_shell lumeno_art_menu
    PREFIX "/lumeno/art/menu" BASE ${CMAKE_SOURCE_DIR}/assets/ui/menu FILES ${lumeno_art_menu})
qt_add_resources(lumeno_shell lumeno_sounds
    PREFIX "/lumeno/sounds" BASE ${CMAKE_SOURCE_DIR}/assets/sounds FILES ${lumeno_sounds})

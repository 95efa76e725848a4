# The hub's own artwork and sounds, in the shell module so that every page can use them:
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

# The sound generator is built with the project; run it to write assets/sounds again.
if(NOT TARGET lumeno-sounds)
    add_subdirectory(${CMAKE_SOURCE_DIR}/tools/lumeno-sounds ${CMAKE_BINARY_DIR}/tools/lumeno-sounds)
endif()

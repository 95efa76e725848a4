# The splash page's day and night artwork (hand-written SVG in assets/ui/startup/), in the
# module's resources as qrc:/ui/startup/<file>.
file(GLOB startup_art CONFIGURE_DEPENDS ${LUMENO_ASSETS}/ui/startup/*.svg)
qt_add_resources(lumeno_shell shell_startup_art
    PREFIX "/"
    BASE ${LUMENO_ASSETS}
    FILES ${startup_art}
)

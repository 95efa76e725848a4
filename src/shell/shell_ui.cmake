# lumeno_shell: the page router, dialog kit, main menu and bottom bar, audio cues, start-up,
# settings, transitions and the shared QML components, as the QML module Lumeno.Shell.
lumeno_add_qml_module(lumeno_shell
    URI Lumeno.Shell
    DIRS router audio menu dialogs startup settings transitions components
    SINGLETONS Theme
    SCENES splash_screen=startup/SplashScreen.qml main_menu=menu/MainMenu.qml
           settings=settings/Settings.qml AboutUs=settings/AboutUs.qml
    LIBS lumeno_shell_text lumeno_startup lumeno_net lumeno_protocol QCoro6::Core Qt6::Network
         Qt6::QuickControls2 Qt6::Multimedia
)
include(menu/art.cmake)
include(startup/startup.cmake)

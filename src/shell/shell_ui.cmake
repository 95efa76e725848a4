# lumeno_shell: the page router, dialog kit, main menu and bottom bar, audio cues, settings and
# the shared QML components, as the QML module Lumeno.Shell. Every .cpp/.h/.qml file below the
# feature folders is part of it, so adding a file needs no change here.
set(LUMENO_SHELL_UI_DIRS router audio menu dialogs startup settings transitions components)
set(LUMENO_SHELL_UI_SOURCES)
set(LUMENO_SHELL_UI_QML)
foreach(dir IN LISTS LUMENO_SHELL_UI_DIRS)
    file(GLOB_RECURSE found_cpp CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/*.cpp ${dir}/*.h)
    file(GLOB_RECURSE found_qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/*.qml)
    list(APPEND LUMENO_SHELL_UI_SOURCES ${found_cpp})
    list(APPEND LUMENO_SHELL_UI_QML ${found_qml})
endforeach()

# QML singletons of the module.
foreach(qml IN LISTS LUMENO_SHELL_UI_QML)
    get_filename_component(qml_name ${qml} NAME_WE)
    if(qml_name MATCHES "^(Theme)$")
        set_source_files_properties(${qml} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
    endif()
endforeach()

qt_add_library(lumeno_shell STATIC)
qt_add_qml_module(lumeno_shell
    URI Lumeno.Shell
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    SOURCES ${LUMENO_SHELL_UI_SOURCES}
    QML_FILES ${LUMENO_SHELL_UI_QML}
    OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/Lumeno/Shell
    NO_PLUGIN_OPTIONAL
)
target_include_directories(lumeno_shell PUBLIC ${LUMENO_SRC_ROOT})
# The generated QML type registration includes each header by its file name.
foreach(dir IN LISTS LUMENO_SHELL_UI_DIRS)
    file(GLOB_RECURSE found_h CONFIGURE_DEPENDS ${dir}/*.h)
    foreach(h IN LISTS found_h)
        get_filename_component(h_dir ${h} DIRECTORY)
        target_include_directories(lumeno_shell PRIVATE ${h_dir})
    endforeach()
endforeach()
target_link_libraries(lumeno_shell PUBLIC
    lumeno_shell_text lumeno_startup lumeno_protocol
    Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 Qt6::Multimedia)

# lumeno_add_qml_module(<target> URI <uri> DIRS <folder>... [SINGLETONS <name>...]
#                       [SCENES <scene>=<file.qml>...] [LIBS <lib>...] [DEPENDS <uri>...])
#
# One feature = one static library + one QML module. Every .cpp/.h/.qml file below the given
# folders belongs to it, so adding a file needs no CMake change. The app links every module
# made this way, imports its plugin, and registers its scenes with the page router: a scene
# <scene>=<file.qml> makes the page router load that file for the scene name.
# DEPENDS names the QML modules whose C++ types its own types build on (a base class, say), for
# the QML tooling.
function(lumeno_add_qml_module target)
    cmake_parse_arguments(M "" "URI" "DIRS;SINGLETONS;SCENES;LIBS;DEPENDS" ${ARGN})
    set(sources)
    set(qml)
    set(include_dirs)
    foreach(dir IN LISTS M_DIRS)
        file(GLOB_RECURSE found_cpp CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/*.cpp ${dir}/*.h)
        file(GLOB_RECURSE found_qml CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${dir}/*.qml)
        list(APPEND sources ${found_cpp})
        list(APPEND qml ${found_qml})
        foreach(h IN LISTS found_cpp)
            if(h MATCHES "\\.h$")
                get_filename_component(h_dir ${CMAKE_CURRENT_SOURCE_DIR}/${h} DIRECTORY)
                list(APPEND include_dirs ${h_dir})
            endif()
        endforeach()
    endforeach()
    # Folders may nest ("." and "qml"): each file belongs to the module once.
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES qml)
    list(REMOVE_DUPLICATES include_dirs)

    foreach(file IN LISTS qml)
        get_filename_component(name ${file} NAME_WE)
        if(name IN_LIST M_SINGLETONS)
            set_source_files_properties(${file} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
        endif()
    endforeach()

    string(REPLACE "." "/" uri_path ${M_URI})
    # The fuzz build drives the pages' C++ only: its QML is not compiled ahead of time.
    set(no_cachegen)
    if(LUMENO_FUZZ)
        set(no_cachegen NO_CACHEGEN)
    endif()
    qt_add_library(${target} STATIC)
    qt_add_qml_module(${target}
        ${no_cachegen}
        URI ${M_URI}
        VERSION 1.0
        RESOURCE_PREFIX /qt/qml
        SOURCES ${sources}
        QML_FILES ${qml}
        OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/qml/${uri_path}
        NO_PLUGIN_OPTIONAL
        DEPENDENCIES ${M_DEPENDS}
    )
    target_include_directories(${target} PUBLIC ${LUMENO_SRC_ROOT})
    # The generated QML type registration includes each header by its file name.
    target_include_directories(${target} PRIVATE ${include_dirs})
    target_link_libraries(${target} PUBLIC ${M_LIBS} Qt6::Core Qt6::Gui Qt6::Qml Qt6::Quick)

    string(REPLACE "." "_" plugin_class ${M_URI})
    set_property(GLOBAL APPEND PROPERTY LUMENO_QML_MODULES ${target})
    set_property(GLOBAL APPEND PROPERTY LUMENO_QML_PLUGIN_CLASSES ${plugin_class}Plugin)
    foreach(scene IN LISTS M_SCENES)
        string(REPLACE "=" ";" pair ${scene})
        list(GET pair 0 scene_name)
        list(GET pair 1 scene_file)
        set_property(GLOBAL APPEND PROPERTY LUMENO_SCENES "${scene_name}|qrc:/qt/qml/${uri_path}/${scene_file}")
    endforeach()
endfunction()

# lumeno_add_game_texts(<target> <game> <folder>)
#
# A game's own interface texts: <folder>/en.json and <folder>/fa.json (the layout of
# assets/i18n/en.json) join the text tables at :/i18n/games/<game>/. Keys the main tables
# already have keep their main text.
function(lumeno_add_game_texts target game folder)
    qt_add_resources(${target} ${target}_texts
        PREFIX "/i18n/games/${game}"
        BASE ${folder}
        FILES ${folder}/en.json ${folder}/fa.json)
endfunction()

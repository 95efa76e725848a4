# cmake -DLAYER_FACTS=<target>.cmake -DLAYER_MAP=owners.cmake -DLAYER_ROOT=<source dir>
#       -DLAYER_STAMP=<stamp> -P CheckLayers.cmake
#
# Fails when a file of the target includes a file of the source tree that belongs to a target
# the target does not link (see cmake/LumenoLayers.cmake). Includes that are not files of the
# source tree (Qt, the standard library, generated headers) are not checked.
cmake_minimum_required(VERSION 3.25)
include(${LAYER_FACTS})
include(${LAYER_MAP})

set(failures)
foreach(source IN LISTS LAYER_SOURCES)
    file(STRINGS ${LAYER_ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    get_filename_component(source_dir ${source} DIRECTORY)
    foreach(line IN LISTS lines)
        if(NOT line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
            continue()
        endif()
        set(included ${CMAKE_MATCH_1})
        set(resolved)
        foreach(base IN ITEMS ${source_dir} ${LAYER_INCLUDE_ROOTS})
            if(EXISTS ${LAYER_ROOT}/${base}/${included})
                get_filename_component(abs ${LAYER_ROOT}/${base}/${included} ABSOLUTE)
                file(RELATIVE_PATH resolved ${LAYER_ROOT} ${abs})
                break()
            endif()
        endforeach()
        if(NOT resolved)
            continue()
        endif()
        set(owner ${OWNER_${resolved}})
        if(NOT owner)
            get_filename_component(resolved_dir ${resolved} DIRECTORY)
            set(owner ${DIROWNER_${resolved_dir}})
        endif()
        if(owner AND NOT owner IN_LIST LAYER_ALLOWED)
            list(APPEND failures "${source} includes \"${included}\" of ${owner}, which ${LAYER_TARGET} does not link")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Layering: ${LAYER_TARGET} includes beyond what it links:\n  ${text}\n"
                        "Link the target that owns the header (if it is below), or move the code.")
endif()
file(TOUCH ${LAYER_STAMP})

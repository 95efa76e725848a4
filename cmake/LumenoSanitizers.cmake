# LUMENO_SANITIZE builds the whole tree (libraries, programs, tests and benchmarks) with a runtime
# checker:
#   address-undefined  AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer; any
#                      undefined behaviour stops the program instead of being reported and
#                      skipped
#   thread             ThreadSanitizer
# Empty (the default) builds without one. scripts/test-sanitized configures a build directory
# with it and runs the suite with the runtime options and suppressions in scripts/sanitizers/.
set(LUMENO_SANITIZE "" CACHE STRING "Build with a sanitizer: address-undefined, thread or empty")
set_property(CACHE LUMENO_SANITIZE PROPERTY STRINGS "" address-undefined thread)

if(LUMENO_SANITIZE STREQUAL "")
    return()
elseif(LUMENO_FUZZ)
    message(FATAL_ERROR "LUMENO_FUZZ brings its own sanitizers; leave LUMENO_SANITIZE empty with it")
elseif(LUMENO_SANITIZE STREQUAL "address-undefined")
    set(_lumeno_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(LUMENO_SANITIZE STREQUAL "thread")
    set(_lumeno_sanitize_flags -fsanitize=thread)
else()
    message(FATAL_ERROR "LUMENO_SANITIZE must be address-undefined, thread or empty, not '${LUMENO_SANITIZE}'")
endif()

# Frame pointers keep the reports' stacks whole; -g gives them file and line in every build type.
add_compile_options(${_lumeno_sanitize_flags} -fno-omit-frame-pointer -g)
add_link_options(${_lumeno_sanitize_flags})

# Under ThreadSanitizer every program links first the library that tells the sanitizer about the
# hand-overs Qt makes under its own locks (sanitizers/TsanQtHandOffs.cpp).
if(LUMENO_SANITIZE STREQUAL "thread")
    find_package(Qt6 REQUIRED COMPONENTS Core)
    add_library(lumeno_tsan_qt_handoffs SHARED ${CMAKE_CURRENT_LIST_DIR}/sanitizers/TsanQtHandOffs.cpp)
    target_link_libraries(lumeno_tsan_qt_handoffs PRIVATE Qt6::Core ${CMAKE_DL_LIBS})
    link_libraries(lumeno_tsan_qt_handoffs)
endif()

# End-to-end tests: the built viewer under a private Xvfb, driven with real X
# input and judged by its console text and the window's pixels.

# The close-request test needs python3-xlib, which a user-level Python (pyenv,
# venv) found first on PATH may lack; take the first interpreter that has it.
find_program(E2E_PATH_PYTHON python3 NO_CACHE)
set(E2E_PYTHON "")
foreach(interpreter ${E2E_PATH_PYTHON} /usr/bin/python3)
    if(NOT E2E_PYTHON AND EXISTS ${interpreter})
        execute_process(COMMAND ${interpreter} -c "import Xlib"
                        RESULT_VARIABLE missingXlib OUTPUT_QUIET ERROR_QUIET)
        if(missingXlib EQUAL 0)
            set(E2E_PYTHON ${interpreter})
        endif()
    endif()
endforeach()
if(NOT E2E_PYTHON)
    # Under CI a missing install step must fail the build, never pass green
    # with every end-to-end and reliability test quietly left out.
    if("$ENV{CI}" STREQUAL "true")
        message(FATAL_ERROR "no python3 with python3-xlib found, and CI=true: "
                            "end-to-end tests cannot be left out (install python3-xlib)")
    endif()
    message(WARNING "no python3 with python3-xlib found: end-to-end tests are not registered")
    return()
endif()

foreach(group startup start_failures keys lifecycle parameters)
    add_test(NAME e2e.${group}
             COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_${group}.py
                     --binary $<TARGET_FILE:fractal-terrain>)
    # Each test starts its own Xvfb, so these may run side by side.
    set_tests_properties(e2e.${group} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()

# The viewer's pacing and picture at rest, marker, on-screen display and window,
# one entry per class.
foreach(group Idle RestingPicture DeepIdle PlanMarker Figures Window TooLarge)
    add_test(NAME viewer_e2e.${group}
             COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_viewer.py
                     --binary $<TARGET_FILE:fractal-terrain> ${group})
    set_tests_properties(viewer_e2e.${group} PROPERTIES TIMEOUT 300 LABELS e2e)
endforeach()

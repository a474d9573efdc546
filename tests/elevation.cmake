# Elevation rasters through the built program: bad rasters, exports with no
# display and an imported hill on screen. The interpreter is e2e.cmake's
# (included first); none found means no end-to-end tests, as there.
if(E2E_PYTHON)
    foreach(group BadInputs NoWindow WithWindow)
        add_test(NAME elevation_e2e.${group}
                 COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_elevation.py
                         --binary $<TARGET_FILE:fractal-terrain> ${group})
        set_tests_properties(elevation_e2e.${group} PROPERTIES TIMEOUT 300 LABELS e2e)
    endforeach()
endif()

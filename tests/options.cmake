# Command-line options and screenshots: the parser without a window, PNG files,
# GL read-back against a real context, and the built program end to end.
terrain_test(optionsTest optionsTest.cpp)
target_compile_definitions(optionsTest PRIVATE EXPECTED_VERSION="${PROJECT_VERSION}")

terrain_test(screenshotFileTest screenshotFileTest.cpp LINKS terrain_files)
target_link_libraries(screenshotFileTest PRIVATE PNG::PNG)

terrain_test(screenshotTest screenshotTest.cpp)
target_link_libraries(screenshotTest PRIVATE PNG::PNG)

# The built program end to end, with the interpreter e2e.cmake chose (it is
# included first); none found means no end-to-end tests, as there. Each test
# class is a ctest entry; each test starts its own Xvfb where it needs a
# display, so they may run side by side.
if(E2E_PYTHON)
    foreach(group BadCommandLine FiniteRuns Interactive)
        add_test(NAME options_e2e.${group}
                 COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_options.py
                         --binary $<TARGET_FILE:fractal-terrain> ${group})
        set_tests_properties(options_e2e.${group} PROPERTIES TIMEOUT 300 LABELS e2e)
    endforeach()
endif()

# Landscape files through the built program: exports with no display, bad
# inputs, the E key and heightmaps loaded back.
if(E2E_PYTHON)
    foreach(group NoWindow BadInputs WithWindow)
        add_test(NAME export_e2e.${group}
                 COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/test_export.py
                         --binary $<TARGET_FILE:fractal-terrain> ${group})
        set_tests_properties(export_e2e.${group} PROPERTIES TIMEOUT 300 LABELS e2e)
    endforeach()
endif()

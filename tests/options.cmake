# Command-line options and screenshots: the parser without a window, PNG files,
# GL read-back against a real context, and the built program end to end.
terrain_test(optionsTest optionsTest.cpp)
target_compile_definitions(optionsTest PRIVATE EXPECTED_VERSION="${PROJECT_VERSION}")

terrain_test(screenshotFileTest screenshotFileTest.cpp)
target_link_libraries(screenshotFileTest PRIVATE PNG::PNG)

terrain_test(screenshotTest screenshotTest.cpp)
target_link_libraries(screenshotTest PRIVATE PNG::PNG)

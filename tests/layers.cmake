# The layers' rules, checked by the build: the data and file layers are linked
# whole into a program that links no GL, GLU, SDL or X11, so one call to any of
# them there is an undefined symbol and the build fails. The test then runs it
# with no display at all.
add_executable(layerCheck layerCheck.cpp)
target_link_libraries(layerCheck PRIVATE terrain_files)
target_link_options(layerCheck PRIVATE
    -Wl,--whole-archive $<TARGET_FILE:terrain> $<TARGET_FILE:terrain_files> -Wl,--no-whole-archive)
target_compile_options(layerCheck PRIVATE -Wall -Wextra)
add_test(NAME layers.dataAndFilesRunWithoutDisplay
         COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY $<TARGET_FILE:layerCheck>)

# Their headers neither: no GL or SDL header is included under src/terrain or src/files.
add_test(NAME layers.noWindowHeadersInDataOrFiles
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src
                 -P ${CMAKE_CURRENT_SOURCE_DIR}/layerHeaders.cmake)

terrain_test(longRunTest longRunTest.cpp)

# The real viewer under its own Xvfb: resident memory over many regenerations,
# and a seeded storm of X input it must survive. In the sanitizer build freed
# memory is held back on purpose, so memory growth is reported, not judged.
if(E2E_PYTHON)
    set(memoryArgs --binary $<TARGET_FILE:fractal-terrain>)
    if(TERRAIN_SANITIZE)
        list(APPEND memoryArgs --sanitized)
    endif()
    add_test(NAME reliability.memory
             COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/memory_check.py ${memoryArgs})
    add_test(NAME reliability.input_storm
             COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/input_storm.py
                     --binary $<TARGET_FILE:fractal-terrain> --seconds 45)
    # The same over a depth-8 landscape: helper threads, chunks, display lists
    # and E's writer thread all in play.
    add_test(NAME reliability.input_storm_depth8
             COMMAND ${E2E_PYTHON} ${CMAKE_CURRENT_SOURCE_DIR}/e2e/input_storm.py
                     --binary $<TARGET_FILE:fractal-terrain> --seconds 30 --depth 8)
    set_tests_properties(reliability.memory reliability.input_storm reliability.input_storm_depth8
                         PROPERTIES TIMEOUT 300 LABELS e2e)
endif()

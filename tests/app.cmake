# The application object: its world update and handlers without a window,
# and its frame rendering against a real GL context (needs an X display).
terrain_test(worldUpdateTest worldUpdateTest.cpp)
terrain_test(parameterKeysTest parameterKeysTest.cpp)
terrain_test(frameTest frameTest.cpp)
terrain_test(viewerStateTest viewerStateTest.cpp)
terrain_test(reliefFrameTest reliefFrameTest.cpp)

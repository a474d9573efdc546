# The application object: its world update and handlers without a window,
# and its frame rendering against a real GL context (needs an X display).
terrain_test(worldUpdateTest worldUpdateTest.cpp)
terrain_test(parameterKeysTest parameterKeysTest.cpp)
terrain_test(frameTest frameTest.cpp)
terrain_test(viewerStateTest viewerStateTest.cpp)
terrain_test(reliefFrameTest reliefFrameTest.cpp)
# The viewer's text and frame pacing, linking no SDL and no GL.
terrain_test(viewerTextTest viewerTextTest.cpp LINKS terrain_app_base)
terrain_test(framePacerTest framePacerTest.cpp LINKS terrain_app_base)

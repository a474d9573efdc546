# GL tests: a real SDL window and OpenGL context; they need an X display.
terrain_test(fractalRenderTest fractalRenderTest.cpp)
terrain_test(terrainDepthRenderTest terrainDepthRenderTest.cpp)
terrain_test(shapeTest shapeTest.cpp)
terrain_test(lightTest lightTest.cpp)
terrain_test(cameraRenderTest cameraRenderTest.cpp)

# Unit tests: pure logic, no window.
terrain_test(vertexVectorTest vertexVectorTest.cpp)
terrain_test(fractalTest fractalTest.cpp)
terrain_test(heightFieldTest heightFieldTest.cpp)
terrain_test(pawnTest pawnTest.cpp)
terrain_test(cameraTest cameraTest.cpp)

# Unit tests: pure logic, no window.
terrain_test(vertexVectorTest vertexVectorTest.cpp LINKS terrain)
terrain_test(fractalTest fractalTest.cpp)
terrain_test(heightFieldTest heightFieldTest.cpp LINKS terrain)
terrain_test(diamondSquareTest diamondSquareTest.cpp LINKS terrain)
terrain_test(erosionTest erosionTest.cpp LINKS terrain)
terrain_test(pawnTest pawnTest.cpp)
terrain_test(cameraTest cameraTest.cpp)
# Landscape files: heightmaps (PNG, raw), OBJ meshes and whole-or-nothing
# writing, no window.
terrain_test(heightmapFileTest heightmapFileTest.cpp LINKS terrain_files)
terrain_test(meshFileTest meshFileTest.cpp LINKS terrain_files)
target_link_libraries(meshFileTest PRIVATE PNG::PNG)
terrain_test(atomicFileTest atomicFileTest.cpp LINKS terrain_files)
terrain_test(landscapeWriterTest landscapeWriterTest.cpp LINKS terrain_files)
terrain_test(frameMeterTest frameMeterTest.cpp)
# Elevation rasters read and written through GDAL, with fixtures that GDAL
# itself writes, no window.
terrain_test(elevationRasterTest elevationRasterTest.cpp LINKS terrain_files)
target_link_libraries(elevationRasterTest PRIVATE GDAL::GDAL)

# Prepared drawing: our Bezier evaluation, the mesh and level-of-detail data
# (no window), and the renderer checked against GL and today's direct drawing.
terrain_test(bezierPatchTest bezierPatchTest.cpp LINKS terrain)
terrain_test(terrainMeshTest terrainMeshTest.cpp LINKS terrain)
terrain_test(terrainLodTest terrainLodTest.cpp LINKS terrain)
terrain_test(reliefLookTest reliefLookTest.cpp LINKS terrain)
terrain_test(evaluatorTest evaluatorTest.cpp)
terrain_test(drawingTest drawingTest.cpp)
terrain_test(planMarkerTest planMarkerTest.cpp)
terrain_test(overlayTest overlayTest.cpp)

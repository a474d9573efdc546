terrain_test(longRunTest longRunTest.cpp)

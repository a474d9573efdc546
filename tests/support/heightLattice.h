// heightLattice: a square lattice of side points over -50..50 with heights
// from a function, as the level-of-detail tests measure it without a field.
#ifndef TESTS_HEIGHTLATTICE_H
#define TESTS_HEIGHTLATTICE_H

#include <cstddef>
#include <vector>

struct lattice {
    int side;
    std::vector<float> xyz;
    template <class F>
    lattice(int side, F height) : side(side), xyz(std::size_t(side * side * 3))
    {
        for (int i = 0; i < side; i++)
            for (int j = 0; j < side; j++) {
                float* p = &xyz[std::size_t((i * side + j) * 3)];
                p[0] = float(i) * 100.0f / float(side - 1) - 50;
                p[1] = height(i, j);
                p[2] = float(j) * 100.0f / float(side - 1) - 50;
            }
    }
    float y(int i, int j) const { return xyz[std::size_t((i * side + j) * 3 + 1)]; }
};

#endif

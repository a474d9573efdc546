// squareGrid: a side x side array of T, indexed grid[i][j] with j varying
// fastest, so a whole grid is one contiguous block (mapped of its own when
// large, mappedAllocator).
#ifndef SQUAREGRID_H
#define SQUAREGRID_H

#include <cstddef>

#include "mappedAllocator.h"

template <class T>
class squareGrid {
public:
    // Every element becomes T(); earlier contents and their memory are given
    // up (assigning a smaller size would keep the old block).
    void resize(int newSide)
    {
        n = newSide;
        mappedVector<T>(std::size_t(n) * std::size_t(n), T()).swap(elements);
    }

    int side() const { return n; }
    T* operator[](int i) { return &elements[std::size_t(i) * std::size_t(n)]; }
    const T* operator[](int i) const { return &elements[std::size_t(i) * std::size_t(n)]; }
    T* data() { return elements.data(); }
    const T* data() const { return elements.data(); }
    std::size_t size() const { return elements.size(); }

private:
    int n = 0;
    mappedVector<T> elements;
};

#endif

// The 400 x 400 test window's pixels as the last frame drew them, read back
// through GL, for tests that judge what the user would see.
#ifndef TESTS_WINDOWPICTURE_H
#define TESTS_WINDOWPICTURE_H

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

struct pixel {
    int r, g, b;
};

inline bool isBlack(const pixel& p) { return p.r == 0 && p.g == 0 && p.b == 0; }

class windowPicture {
public:
    // Reads the whole window from the buffer the frame was drawn into. This SDL
    // draws into a framebuffer object, which has no front buffer and still holds
    // the frame after the swap has copied it to the window.
    windowPicture() : data(size * size * 3)
    {
        GLint drawBuffer = 0;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        glReadBuffer(GLenum(drawBuffer));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size, size, GL_RGB, GL_UNSIGNED_BYTE, data.data());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    // Rows count from the bottom, as in GL.
    pixel at(int column, int row) const
    {
        const unsigned char* p = &data[std::size_t(row * size + column) * 3];
        return {p[0], p[1], p[2]};
    }

    template <class Test>
    int count(Test test) const
    {
        int n = 0;
        for (int row = 0; row < size; row++)
            for (int column = 0; column < size; column++)
                n += test(at(column, row)) ? 1 : 0;
        return n;
    }

    bool operator==(const windowPicture& other) const { return data == other.data; }

    static const int size = 400;

private:
    std::vector<unsigned char> data;
};

#endif

// Captures what a drawing function sends down the pipeline, using GL's own
// feedback mode: each primitive with its vertices' eye-space positions,
// colours and texture coordinates, in the order GL reports them.
#ifndef TESTS_FEEDBACK_H
#define TESTS_FEEDBACK_H

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>

#include <cmath>
#include <functional>
#include <vector>

struct feedbackVertex {
    float x, y, z;          // eye space: the capture projection is undone
    float r, g, b, a;
    float s, t, p, q;       // texture unit 0, after texgen
};

struct feedbackPrimitive {
    GLenum token;           // GL_POINT_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, GL_POLYGON_TOKEN
    std::vector<feedbackVertex> vertices;
};

// Half the side of the cube of eye space that the capture sees. The viewport
// matches the 400 x 400 test window so window x, y are eye x, y plus 200.
const float feedbackReach = 200.0f;

// Runs `draw` in GL_FEEDBACK mode under an orthographic projection of
// +-feedbackReach and the caller's modelview; restores projection and viewport.
inline std::vector<feedbackPrimitive> captureFeedback(const std::function<void()>& draw)
{
    static std::vector<GLfloat> buffer(1 << 20);
    GLint viewport[4];
    GLint mode;
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-feedbackReach, feedbackReach, -feedbackReach, feedbackReach, -feedbackReach,
            feedbackReach);
    glMatrixMode(mode);

    glFeedbackBuffer(GLsizei(buffer.size()), GL_4D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    GLint count = glRenderMode(GL_RENDER);

    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(mode);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);

    std::vector<feedbackPrimitive> primitives;
    EXPECT_GE(count, 0) << "feedback buffer overflowed";
    auto readVertex = [&](GLint& k) {
        const GLfloat* f = &buffer[size_t(k)];
        k += 12;
        // glOrtho maps eye z = -reach..reach to window depth 1..0.
        return feedbackVertex{f[0] - feedbackReach, f[1] - feedbackReach,
                              feedbackReach * (1 - 2 * f[2]),
                              f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11]};
    };
    for (GLint k = 0; k < count;) {
        GLenum token = GLenum(buffer[size_t(k++)]);
        feedbackPrimitive primitive{token, {}};
        int n = 0;
        switch (token) {
        case GL_POINT_TOKEN: n = 1; break;
        case GL_LINE_TOKEN:
        case GL_LINE_RESET_TOKEN: n = 2; break;
        case GL_POLYGON_TOKEN: n = int(buffer[size_t(k++)]); break;
        case GL_PASS_THROUGH_TOKEN: k++; continue;
        default:
            ADD_FAILURE() << "unexpected feedback token " << token;
            return primitives;
        }
        for (int v = 0; v < n; v++)
            primitive.vertices.push_back(readVertex(k));
        primitives.push_back(primitive);
    }
    return primitives;
}

// Switches lighting on or off, for tests that run a case in both states.
inline void setLighting(bool on)
{
    if (on)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

inline bool isLine(const feedbackPrimitive& p)
{
    return p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN;
}

// Area of a planar polygon, from the length of its vector area.
inline double polygonArea(const feedbackPrimitive& p)
{
    double ax = 0, ay = 0, az = 0;
    const auto& v = p.vertices;
    for (size_t k = 0; k < v.size(); k++) {
        const auto& a = v[k];
        const auto& b = v[(k + 1) % v.size()];
        ax += double(a.y) * b.z - double(a.z) * b.y;
        ay += double(a.z) * b.x - double(a.x) * b.z;
        az += double(a.x) * b.y - double(a.y) * b.x;
    }
    return 0.5 * std::sqrt(ax * ax + ay * ay + az * az);
}

// Triangles a polygon counts for, so quads split into triangles or not compare alike.
inline int triangleCount(const feedbackPrimitive& p)
{
    return p.token == GL_POLYGON_TOKEN ? int(p.vertices.size()) - 2 : 0;
}

// A vertex program that hands each vertex's normal, exactly as sent, to the
// feedback buffer as its texture coordinate (s, t, p) = (nx, ny, nz); position
// and colour pass as the fixed pipeline would give them unlit. 0 if unavailable.
inline GLuint normalProbeProgram()
{
    static GLuint program = 0;
    if (program)
        return program;
    auto createShader = (PFNGLCREATESHADERPROC)SDL_GL_GetProcAddress("glCreateShader");
    auto shaderSource = (PFNGLSHADERSOURCEPROC)SDL_GL_GetProcAddress("glShaderSource");
    auto compileShader = (PFNGLCOMPILESHADERPROC)SDL_GL_GetProcAddress("glCompileShader");
    auto createProgram = (PFNGLCREATEPROGRAMPROC)SDL_GL_GetProcAddress("glCreateProgram");
    auto attachShader = (PFNGLATTACHSHADERPROC)SDL_GL_GetProcAddress("glAttachShader");
    auto linkProgram = (PFNGLLINKPROGRAMPROC)SDL_GL_GetProcAddress("glLinkProgram");
    auto getProgramiv = (PFNGLGETPROGRAMIVPROC)SDL_GL_GetProcAddress("glGetProgramiv");
    if (!createShader || !shaderSource || !compileShader || !createProgram || !attachShader ||
        !linkProgram || !getProgramiv)
        return 0;
    const char* source = "#version 120\n"
                         "void main() {\n"
                         "    gl_Position = ftransform();\n"
                         "    gl_FrontColor = gl_Color;\n"
                         "    gl_TexCoord[0] = vec4(gl_Normal, 1.0);\n"
                         "}\n";
    GLuint shader = createShader(GL_VERTEX_SHADER);
    shaderSource(shader, 1, &source, nullptr);
    compileShader(shader);
    GLuint candidate = createProgram();
    attachShader(candidate, shader);
    linkProgram(candidate);
    GLint linked = GL_FALSE;
    getProgramiv(candidate, GL_LINK_STATUS, &linked);
    if (linked)
        program = candidate;
    return program;
}

// Runs `draw` with normalProbeProgram() in use.
inline void withNormalProbe(const std::function<void()>& draw)
{
    auto useProgram = (PFNGLUSEPROGRAMPROC)SDL_GL_GetProcAddress("glUseProgram");
    useProgram(normalProbeProgram());
    draw();
    useProgram(0);
}

// m (column-major, as glGetFloatv returns it) times (x, y, z, w).
inline std::array<double, 4> transform(const GLfloat m[16], double x, double y, double z,
                                       double w)
{
    std::array<double, 4> r{};
    for (int row = 0; row < 4; row++)
        r[size_t(row)] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row] * w;
    return r;
}

#endif

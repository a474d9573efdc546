// meshFile: OBJ text formatted by hand into a large buffer: stream formatting
// per number would take many seconds for the two million faces of depth 10.
#include "meshFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "atomicFile.h"
#include "pngWriter.h"
#include "reliefLook.h"

namespace {
// Text gathered in a buffer and written out in large blocks.
class objText {
public:
    // The reserve beyond blockSize lets a line begun just under the limit run to its end without a
    // check per character.
    explicit objText(std::FILE* file) : file(file), buffer(blockSize + reserve) {}

    // Tells only of blocks already written out, so call flush before relying on it.
    bool failed() const { return writeFailed; }

    // Makes its own room, which may flush in mid-line; words must still fit in the empty buffer.
    void text(const char* words)
    {
        std::size_t length = std::strlen(words);
        room(length);
        std::memcpy(&buffer[used], words, length);
        used += length;
    }

    // No bounds check here, nor in whole and decimal: they rely on room() having been called at
    // the start of the line.
    void character(char c) { buffer[used++] = c; }

    void whole(std::uint64_t value)
    {
        // Twenty digits hold the largest 64-bit value. They are found last digit first (507 gives
        // 7, 0, 5) and copied out backwards; the do loop makes 0 print one digit.
        char digits[20];
        int count = 0;
        do {
            digits[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (count > 0)
            buffer[used++] = digits[--count];
    }

    // Six decimals, trailing zeros dropped: micrometre steps for a 100-unit landscape.
    void decimal(float value)
    {
        double number = value;
        // Written as a negation so that NaN lands here too, along with infinities and huge values.
        // Below 1e12 the scaled number stays under 1e18, which fits a long long.
        if (!(std::fabs(number) < 1e12)) {
            used += std::size_t(std::snprintf(&buffer[used], 32, "%.9g", number));
            return;
        }
        // Rounding to whole millionths first lets a carry reach the integer part, and a tiny
        // negative becomes 0 without a minus sign. For example, -1.25 becomes -1250000, then "-",
        // "1" and a fraction of 250000, printed as "-1.25".
        long long scaled = std::llround(number * 1e6);
        if (scaled < 0) {
            character('-');
            scaled = -scaled;
        }
        whole(std::uint64_t(scaled / 1000000));
        unsigned fraction = unsigned(scaled % 1000000);
        if (fraction == 0)
            return;
        character('.');
        char digits[6];
        // Filled from the right over all six places, so leading zeros survive: 0.05 has the
        // fraction 50000, giving "050000", trimmed to "05".
        for (int k = 5; k >= 0; k--, fraction /= 10)
            digits[k] = char('0' + fraction % 10);
        int last = 5;
        // Ends before the front of the array, since a zero fraction has already returned.
        while (digits[last] == '0')
            last--;
        std::memcpy(&buffer[used], digits, std::size_t(last + 1));
        used += std::size_t(last + 1);
    }

    // Called before each line: one line is far shorter than the reserve.
    void room(std::size_t more = 0)
    {
        if (used + more >= blockSize)
            flush();
    }

    void flush()
    {
        // After one failed write nothing more is written, but used is still reset, so the callers
        // can go on formatting without overrunning the buffer.
        if (used > 0 && !writeFailed && std::fwrite(buffer.data(), 1, used, file) != used)
            writeFailed = true;
        used = 0;
    }

private:
    static const std::size_t blockSize = std::size_t(1) << 20;
    static const std::size_t reserve = 4096;
    std::FILE* file;
    std::vector<char> buffer;
    std::size_t used = 0;
    bool writeFailed = false;
};

void writeTriple(objText& out, const char* kind, float x, float y, float z)
{
    out.room();
    out.text(kind);
    out.decimal(x);
    out.character(' ');
    out.decimal(y);
    out.character(' ');
    out.decimal(z);
    out.character('\n');
}

// "a//a", or "a/a/a" when each point also has its texture coordinate.
void writeCorner(objText& out, std::uint64_t index, bool textured)
{
    // One index serves position, texture coordinate and normal, because writeMesh lists all three
    // once per grid point in the same order.
    out.whole(index);
    out.text(textured ? "/" : "//");
    if (textured) {
        out.whole(index);
        out.character('/');
    }
    out.whole(index);
}

void writeFace(objText& out, std::uint64_t a, std::uint64_t b, std::uint64_t c, bool textured)
{
    out.room();
    out.text("f ");
    writeCorner(out, a, textured);
    out.character(' ');
    writeCorner(out, b, textured);
    out.character(' ');
    writeCorner(out, c, textured);
    out.character('\n');
}

// The name without its folder: files of one set sit side by side.
std::string baseName(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
}

bool writeMesh(const heightField& field, std::FILE* file, std::string& reason)
{
    // An empty stem means no material: no mtllib, vt or usemtl lines, and corners of the form
    // "a//a".
    return writeMesh(field, file, "", reason);
}

bool writeMesh(const heightField& field, std::FILE* file, const std::string& stem, std::string& reason)
{
    objText out(file);
    const int n = field.points();
    const bool textured = !stem.empty();
    out.text("# fractal-terrain landscape: ");
    out.whole(std::uint64_t(n));
    out.text(" x ");
    out.whole(std::uint64_t(n));
    out.text(" points, world units, y up\n");
    if (textured) {
        out.text("mtllib ");
        out.text((baseName(stem) + ".mtl\n").c_str());
    }
    out.text("o landscape\n");
    // The loops for v, vn and vt must all keep i outside and j inside, as the index formula below
    // counts points in that order.
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const vertexVector& v = field.vertices[i][j];
            writeTriple(out, "v ", v.x, v.y, v.z);
        }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            vertexVector normal = field.pointNormal(i, j);
            writeTriple(out, "vn ", normal.x, normal.y, normal.z);
        }
    if (textured) {
        // Pixel centres of the colour map: column i, row j from the top (v = 1).
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                out.room();
                out.text("vt ");
                // With n = 3, point (0, 0) gets 0.5 / 3 = 0.166667 across and 1 - 0.166667 =
                // 0.833333 up. Without the half pixel, points would sample the borders between
                // pixels and blend neighbouring colours.
                out.decimal((float(i) + 0.5f) / float(n));
                out.character(' ');
                out.decimal(1 - (float(j) + 0.5f) / float(n));
                out.character('\n');
            }
        out.text("usemtl landscape\n");
    }
    // OBJ counts from 1, hence the + 1: with n = 3, point (1, 2) is 1 * 3 + 2 + 1 = 6.
    auto index = [n](int i, int j) { return std::uint64_t(i) * std::uint64_t(n) + std::uint64_t(j) + 1; };
    const int last = field.cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            // Each cell is split along the diagonal from (i, j + 1) to (i + 1, j). Both triangles
            // run anticlockwise seen from above, so they face up; swapping two corners would turn
            // one over. With n = 3 the first cell gives faces 1 2 4 and 5 4 2.
            writeFace(out, index(i, j), index(i, j + 1), index(i + 1, j), textured);
            writeFace(out, index(i + 1, j + 1), index(i + 1, j), index(i, j + 1), textured);
        }
    // Writes the last, partly filled block; a failure there shows only if failed() is asked
    // afterwards.
    out.flush();
    if (out.failed()) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool writeMaterial(std::FILE* file, const std::string& stem, std::string& reason)
{
    // The material's name must equal the one in writeMesh's usemtl line. White Kd leaves the map's
    // colours unscaled, and black Ks adds no highlights.
    const std::string text = "# fractal-terrain landscape colours\n"
                             "newmtl landscape\n"
                             "Ka 1 1 1\n"
                             "Kd 1 1 1\n"
                             "Ks 0 0 0\n"
                             "map_Kd " + baseName(stem) + "-colour.png\n";
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool writeColourMap(const heightField& field, std::FILE* file, std::string& reason)
{
    reliefLook look;
    look.build(field);
    const int n = field.points();
    std::vector<unsigned char> pixels(std::size_t(n) * n * 3);
    // Row j of the image is grid row j, top first, which is what the 1 - in writeMesh's texture
    // coordinates expects.
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) {
            const reliefLook::colour& c = look.pointColour(i, j);
            std::copy(c.begin(), c.begin() + 3, &pixels[(std::size_t(j) * n + i) * 3]);
        }
    // These pointers lead into pixels, which must keep its size and outlive the writePng call.
    std::vector<const unsigned char*> rows(n);
    for (int j = 0; j < n; j++)
        rows[j] = &pixels[std::size_t(j) * n * 3];
    return writePng(file, {n, n, 8, PNG_COLOR_TYPE_RGB}, rows, {}, reason);
}

bool saveColouredMesh(const heightField& field, const std::string& path, std::string& error)
{
    // Cuts four characters without looking at them, so the caller must pass a path ending in
    // ".obj".
    const std::string stem = path.substr(0, path.size() - 4);   // without ".obj"
    // The mesh, material and colour map are written in turn; the first failure stops the rest and
    // leaves its message in error.
    return writeWholeFile(
               path, [&](std::FILE* file, std::string& reason) { return writeMesh(field, file, stem, reason); },
               error) &&
           writeWholeFile(
               stem + ".mtl", [&](std::FILE* file, std::string& reason) { return writeMaterial(file, stem, reason); },
               error) &&
           writeWholeFile(
               stem + "-colour.png",
               [&](std::FILE* file, std::string& reason) { return writeColourMap(field, file, reason); }, error);
}

bool saveMesh(const heightField& field, const std::string& path, std::string& error)
{
    return writeWholeFile(
        path, [&](std::FILE* file, std::string& reason) { return writeMesh(field, file, reason); },
        error);
}

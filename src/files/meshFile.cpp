// meshFile: OBJ text formatted by hand into a large buffer: stream formatting
// per number would take many seconds for the two million faces of depth 10.
#include "meshFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "atomicFile.h"

namespace {
// Text gathered in a buffer and written out in large blocks.
class objText {
public:
    explicit objText(std::FILE* file) : file(file), buffer(blockSize + reserve) {}

    bool failed() const { return writeFailed; }

    void text(const char* words)
    {
        std::size_t length = std::strlen(words);
        room(length);
        std::memcpy(&buffer[used], words, length);
        used += length;
    }

    void character(char c) { buffer[used++] = c; }

    void whole(std::uint64_t value)
    {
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
        if (!(std::fabs(number) < 1e12)) {
            used += std::size_t(std::snprintf(&buffer[used], 32, "%.9g", number));
            return;
        }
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
        for (int k = 5; k >= 0; k--, fraction /= 10)
            digits[k] = char('0' + fraction % 10);
        int last = 5;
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

void writeCorner(objText& out, std::uint64_t index)
{
    out.whole(index);
    out.text("//");
    out.whole(index);
}

void writeFace(objText& out, std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    out.room();
    out.text("f ");
    writeCorner(out, a);
    out.character(' ');
    writeCorner(out, b);
    out.character(' ');
    writeCorner(out, c);
    out.character('\n');
}
}

vertexVector pointNormal(const heightField& field, int i, int j) { return field.pointNormal(i, j); }

bool writeMesh(const heightField& field, std::FILE* file, std::string& reason)
{
    objText out(file);
    const int n = field.points();
    out.text("# fractal-terrain landscape: ");
    out.whole(std::uint64_t(n));
    out.text(" x ");
    out.whole(std::uint64_t(n));
    out.text(" points, world units, y up\no landscape\n");
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const vertexVector& v = field.vertices[i][j];
            writeTriple(out, "v ", v.x, v.y, v.z);
        }
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            vertexVector normal = pointNormal(field, i, j);
            writeTriple(out, "vn ", normal.x, normal.y, normal.z);
        }
    auto index = [n](int i, int j) { return std::uint64_t(i) * std::uint64_t(n) + std::uint64_t(j) + 1; };
    const int last = field.cells();
    for (int i = 0; i < last; i++)
        for (int j = 0; j < last; j++) {
            writeFace(out, index(i, j), index(i, j + 1), index(i + 1, j));
            writeFace(out, index(i + 1, j + 1), index(i + 1, j), index(i, j + 1));
        }
    out.flush();
    if (out.failed()) {
        reason = std::strerror(errno);
        return false;
    }
    return true;
}

bool saveMesh(const heightField& field, const std::string& path, std::string& error)
{
    return writeWholeFile(
        path, [&](std::FILE* file, std::string& reason) { return writeMesh(field, file, reason); },
        error);
}

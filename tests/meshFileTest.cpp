// OBJ meshes read back by a small reader of the test's own: counts, vertices
// in world units, smooth normals, faces split as drawn and wound to face up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "meshFile.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
struct point {
    double x, y, z;
};

struct corner {
    long vertex, normal;
};

struct objMesh {
    std::vector<point> vertices, normals;
    std::vector<std::vector<corner>> faces;
    int badLines = 0;
};

objMesh readObj(const std::string& path)
{
    objMesh mesh;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "v" || kind == "vn") {
            point p{};
            if (!(words >> p.x >> p.y >> p.z))
                mesh.badLines++;
            (kind == "v" ? mesh.vertices : mesh.normals).push_back(p);
        } else if (kind == "f") {
            std::vector<corner> face;
            std::string word;
            while (words >> word) {
                std::string::size_type slashes = word.find("//");
                if (slashes == std::string::npos) {
                    mesh.badLines++;
                    break;
                }
                face.push_back({std::stol(word.substr(0, slashes)), std::stol(word.substr(slashes + 2))});
            }
            mesh.faces.push_back(face);
        } else if (!kind.empty() && kind[0] != '#' && kind != "o") {
            mesh.badLines++;
        }
    }
    return mesh;
}

heightField grown(int depth, unsigned seed)
{
    heightField land;
    land.setDepth(depth);
    land.decay = 0.5f;
    land.displacement = 100.0f;
    std::srand(seed);
    land.generate();
    return land;
}

class meshFile : public testing::Test {
protected:
    tempFolder dir{"meshFileTest"};

    objMesh written(const heightField& land)
    {
        std::string error, file = (dir / "land.obj").string();
        EXPECT_TRUE(saveMesh(land, file, error)) << error;
        return readObj(file);
    }
};

TEST_F(meshFile, holdsOneVertexAndNormalPerPointAndTwoFacesPerCell)
{
    heightField land = grown(4, 8);
    objMesh mesh = written(land);
    EXPECT_EQ(mesh.badLines, 0);
    EXPECT_EQ(mesh.vertices.size(), 17u * 17u);
    EXPECT_EQ(mesh.normals.size(), 17u * 17u);
    EXPECT_EQ(mesh.faces.size(), 2u * 16u * 16u);
    for (const auto& face : mesh.faces) {
        ASSERT_EQ(face.size(), 3u);
        for (const corner& c : face) {
            EXPECT_EQ(c.vertex, c.normal);
            EXPECT_GE(c.vertex, 1);
            EXPECT_LE(c.vertex, 17 * 17);
        }
    }
}

// Vertex i * points + j + 1 is grid point (i, j), to the six decimals written.
TEST_F(meshFile, verticesAreTheGridPointsInWorldUnits)
{
    heightField land = grown(3, 12);
    objMesh mesh = written(land);
    const int n = land.points();
    ASSERT_EQ(mesh.vertices.size(), std::size_t(n) * n);
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const point& p = mesh.vertices[std::size_t(i) * n + j];
            EXPECT_NEAR(p.x, i * 12.5 - 50, 1e-6);
            EXPECT_NEAR(p.z, j * 12.5 - 50, 1e-6);
            EXPECT_NEAR(p.y, land.height(i, j), 1e-6);
        }
    EXPECT_EQ(mesh.vertices.front().x, -50);
    EXPECT_EQ(mesh.vertices.back().z, 50);
}

// The two faces of cell (i, j) use its corners as the triangle mode splits it.
TEST_F(meshFile, facesFollowTheDrawnSplitCellByCell)
{
    heightField land = grown(2, 4);
    objMesh mesh = written(land);
    const long n = land.points();
    auto index = [n](long i, long j) { return i * n + j + 1; };
    std::size_t face = 0;
    for (long i = 0; i < 4; i++)
        for (long j = 0; j < 4; j++) {
            const auto& first = mesh.faces[face++];
            const auto& second = mesh.faces[face++];
            EXPECT_EQ(first[0].vertex, index(i, j));
            EXPECT_EQ(first[1].vertex, index(i, j + 1));
            EXPECT_EQ(first[2].vertex, index(i + 1, j));
            EXPECT_EQ(second[0].vertex, index(i + 1, j + 1));
            EXPECT_EQ(second[1].vertex, index(i + 1, j));
            EXPECT_EQ(second[2].vertex, index(i, j + 1));
        }
}

// Right-hand rule on the written order: (b - a) x (c - a) has a positive y.
TEST_F(meshFile, everyFaceWindsSoItsNormalPointsUp)
{
    heightField land = grown(5, 31);
    objMesh mesh = written(land);
    for (const auto& face : mesh.faces) {
        const point& a = mesh.vertices[face[0].vertex - 1];
        const point& b = mesh.vertices[face[1].vertex - 1];
        const point& c = mesh.vertices[face[2].vertex - 1];
        double ux = b.x - a.x, uz = b.z - a.z, vx = c.x - a.x, vz = c.z - a.z;
        ASSERT_GT(uz * vx - ux * vz, 0) << "face " << face[0].vertex << " " << face[1].vertex << " "
                                        << face[2].vertex;
    }
}

TEST_F(meshFile, normalsAreUnitAndUpAndSmoothTheTriangleNormals)
{
    heightField land = grown(4, 2);
    objMesh mesh = written(land);
    for (const point& p : mesh.normals) {
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 1.0, 2e-6);
        EXPECT_GT(p.y, 0);
    }
    // A corner point lies on one triangle only: its normal is that triangle's.
    const vertexVector& only = land.normals[0][0][0];
    EXPECT_NEAR(mesh.normals[0].x, only.x, 1e-6);
    EXPECT_NEAR(mesh.normals[0].y, only.y, 1e-6);
    EXPECT_NEAR(mesh.normals[0].z, only.z, 1e-6);
}

// A symmetric hill on a flat depth-1 grid: the top's normal is straight up (its
// six triangles balance), and a point on the west slope leans away from the top.
TEST_F(meshFile, aHillsNormalsLeanAwayFromItsTop)
{
    heightField land;
    std::vector<float> heights(9, 0.0f);
    heights[4] = 50;   // (1, 1), the middle point
    land.setHeights(1, heights);
    vertexVector top = pointNormal(land, 1, 1);
    EXPECT_NEAR(top.x, 0, 1e-6);
    EXPECT_NEAR(top.y, 1, 1e-6);
    EXPECT_NEAR(top.z, 0, 1e-6);
    vertexVector west = pointNormal(land, 0, 1);   // x = -50: the slope faces -x
    EXPECT_LT(west.x, 0);
    EXPECT_GT(west.y, 0);
}
}

// OBJ meshes read back by a small reader of the test's own: counts, vertices
// in world units, smooth normals, faces split as drawn and wound to face up.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "landscapeFiles.h"
#include "meshFile.h"
#include "pngDecode.h"
#include "reliefLook.h"
#include "grownLandscape.h"
#include "tempFolder.h"

namespace fs = std::filesystem;

namespace {
struct point {
    double x, y, z;
};

// A corner's indices as the face line writes them, 0 where it leaves one out.
struct corner {
    long vertex, texture, normal;
};

// An OBJ as written: what each kind of line says, faces as written, and the
// lines this reader does not know or cannot read.
struct objMesh {
    std::vector<std::string> order;      // the first word of each line, comments left out
    std::string mtllib, usemtl;
    std::vector<point> vertices, normals, textures;
    std::vector<std::vector<corner>> faces;
    int badLines = 0;
};

// "v", "v//vn" or "v/vt/vn"; false for anything else.
bool readCorner(const std::string& word, corner& c)
{
    std::vector<long> index;
    std::istringstream parts(word);
    std::string number;
    while (std::getline(parts, number, '/')) {
        if (!number.empty() && number.find_first_not_of("0123456789") != std::string::npos)
            return false;
        index.push_back(number.empty() ? 0 : std::stol(number));
    }
    if (index.empty() || index.size() == 2 || index.size() > 3 || index[0] == 0)
        return false;
    c = {index[0], index.size() == 3 ? index[1] : 0, index.size() == 3 ? index[2] : 0};
    return true;
}

objMesh readObj(const std::string& path)
{
    objMesh mesh;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind.empty() || kind[0] == '#')
            continue;
        mesh.order.push_back(kind);
        point p{};
        if (kind == "mtllib") {
            words >> mesh.mtllib;
        } else if (kind == "usemtl") {
            words >> mesh.usemtl;
        } else if (kind == "v" || kind == "vn") {
            if (!(words >> p.x >> p.y >> p.z))
                mesh.badLines++;
            (kind == "v" ? mesh.vertices : mesh.normals).push_back(p);
        } else if (kind == "vt") {
            if (!(words >> p.x >> p.y))
                mesh.badLines++;
            mesh.textures.push_back(p);
        } else if (kind == "f") {
            std::vector<corner> face;
            std::string word;
            corner c{};
            while (words >> word)
                if (readCorner(word, c))
                    face.push_back(c);
                else
                    mesh.badLines++;
            mesh.faces.push_back(face);
        } else if (kind != "o") {
            mesh.badLines++;
        }
    }
    return mesh;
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
    heightField land = grownLandscape(8, 4);
    objMesh mesh = written(land);
    EXPECT_EQ(mesh.badLines, 0);
    EXPECT_EQ(mesh.vertices.size(), 17u * 17u);
    EXPECT_EQ(mesh.normals.size(), 17u * 17u);
    EXPECT_TRUE(mesh.textures.empty());
    EXPECT_EQ(mesh.mtllib, "");
    EXPECT_EQ(mesh.faces.size(), 2u * 16u * 16u);
    for (const auto& face : mesh.faces) {
        ASSERT_EQ(face.size(), 3u);
        for (const corner& c : face) {
            EXPECT_EQ(c.vertex, c.normal);
            EXPECT_EQ(c.texture, 0);
            EXPECT_GE(c.vertex, 1);
            EXPECT_LE(c.vertex, 17 * 17);
        }
    }
}

// Vertex i * points + j + 1 is grid point (i, j), to the six decimals written.
TEST_F(meshFile, verticesAreTheGridPointsInWorldUnits)
{
    heightField land = grownLandscape(12, 3);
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
    heightField land = grownLandscape(4, 2);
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
    heightField land = grownLandscape(31, 5);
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
    heightField land = grownLandscape(2, 4);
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
    vertexVector top = land.pointNormal(1, 1);
    EXPECT_NEAR(top.x, 0, 1e-6);
    EXPECT_NEAR(top.y, 1, 1e-6);
    EXPECT_NEAR(top.z, 0, 1e-6);
    vertexVector west = land.pointNormal(0, 1);   // x = -50: the slope faces -x
    EXPECT_LT(west.x, 0);
    EXPECT_GT(west.y, 0);
}

std::string firstWordAfter(const std::string& text, const std::string& key)
{
    std::string::size_type at = text.find(key + " ");
    if (at == std::string::npos)
        return "";
    std::string::size_type end = text.find('\n', at);
    return text.substr(at + key.size() + 1, end - at - key.size() - 1);
}

// The OBJ names the material, the material the colour map; each point's texture
// coordinate falls in its own pixel, which holds its relief colour.
TEST_F(meshFile, colouredMeshMaterialAndColourMapAgree)
{
    heightField land = grownLandscape(12, 3);
    const int n = land.points();
    std::string error;
    ASSERT_TRUE(saveColouredMesh(land, (dir / "hills.obj").string(), error)) << error;

    objMesh obj = readObj((dir / "hills.obj").string());
    EXPECT_EQ(obj.badLines, 0);
    ASSERT_GE(obj.order.size(), 2u);
    EXPECT_EQ(obj.order[0], "mtllib");
    EXPECT_EQ(obj.mtllib, "hills.mtl");
    EXPECT_EQ(obj.usemtl, "landscape");
    EXPECT_LT(std::find(obj.order.begin(), obj.order.end(), "usemtl"),
              std::find(obj.order.begin(), obj.order.end(), "f"));
    ASSERT_EQ(obj.vertices.size(), std::size_t(n * n));
    EXPECT_EQ(obj.normals.size(), std::size_t(n * n));
    ASSERT_EQ(obj.textures.size(), std::size_t(n * n));
    EXPECT_EQ(obj.faces.size(), std::size_t(2 * (n - 1) * (n - 1)));
    for (const std::vector<corner>& face : obj.faces) {
        ASSERT_EQ(face.size(), 3u);
        for (const corner& c : face) {
            EXPECT_EQ(c.texture, c.vertex);
            EXPECT_EQ(c.normal, c.vertex);
        }
    }

    const std::string material = contents(dir / "hills.mtl");
    EXPECT_NE(material.find("newmtl landscape\n"), std::string::npos);
    EXPECT_EQ(firstWordAfter(material, "map_Kd"), "hills-colour.png");

    decodedPng map = decodePng((dir / "hills-colour.png").string());
    ASSERT_TRUE(map.ok) << map.error;
    ASSERT_EQ(map.width, n);
    ASSERT_EQ(map.height, n);
    const float low = land.lowest(), high = land.highest();
    for (int i = 0; i < n; i++)
        for (int j = 0; j < n; j++) {
            const std::size_t k = std::size_t(i) * n + j;
            // The vertex is the grid point, its vt the centre of one pixel.
            EXPECT_NEAR(obj.vertices[k].x, land.vertices[i][j].x, 1e-5);
            const int column = int(std::floor(obj.textures[k].x * n));
            const int row = int(std::floor((1 - obj.textures[k].y) * n));
            EXPECT_NEAR(obj.textures[k].x * n, column + 0.5, 1e-3);
            ASSERT_EQ(column, i);
            ASSERT_EQ(row, j);
            const reliefLook::colour expected =
                reliefLook::colourAt(land.height(i, j), land.pointNormal(i, j).y, low, high);
            for (int channel = 0; channel < 3; channel++)
                EXPECT_EQ(map.at(column, row)[channel], expected[std::size_t(channel)]);
        }
}

// The numbered set's files name each other by the number they are saved under.
TEST(meshFileNumbered, colouredSetNamesItsOwnNumber)
{
    tempFolder dir("meshFileNumbered", tempFolder::enter);
    std::ofstream("landscape-0001-colour.png") << "someone else's";
    heightField land = grownLandscape(3, 2);
    std::string error;
    std::vector<std::string> saved = saveNumberedColouredLandscape(land, 9u, error);
    ASSERT_EQ(saved, (std::vector<std::string>{"landscape-0002.png", "landscape-0002.obj",
                                              "landscape-0002.mtl", "landscape-0002-colour.png"}))
        << error;
    EXPECT_EQ(readObj("landscape-0002.obj").mtllib, "landscape-0002.mtl");
    EXPECT_EQ(firstWordAfter(contents("landscape-0002.mtl"), "map_Kd"), "landscape-0002-colour.png");
    EXPECT_EQ(contents("landscape-0001-colour.png"), "someone else's");
    EXPECT_FALSE(fs::exists("landscape-0001.obj"));
}
}

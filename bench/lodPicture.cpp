// Draws the viewer's landscape at depth 10 from a low viewpoint with the
// chunks coloured by level of detail and saves it: lod-picture FILE.png [depth].
#include <iostream>
#include <sstream>
#include <string>

#include "application.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: lod-picture FILE.png [depth]\n";
        return 2;
    }
    static application viewer;   // large: not on the stack
    options settings;
    settings.seeded = true;
    settings.seed = 1;
    settings.depth = argc > 2 ? std::stoi(argv[2]) : 10;
    // A run of a known length grows its landscape before its first frame, not beside it.
    settings.frames = 1;
    std::ostringstream sink;
    std::streambuf* console = std::cout.rdbuf(sink.rdbuf());
        viewer.start(settings);
    std::cout.rdbuf(console);
    viewer.player.teleport(vertexVector(-62, 20, -62, 0), -0.785f, -0.12f);
    viewer.fractal.drawing.showLod = true;
    viewer.updateWorld(0);
    viewer.requestScreenshot(argv[1]);
    viewer.renderScene();
    if (!viewer.screenshotError().empty()) {
        std::cerr << viewer.screenshotError() << "\n";
        return 1;
    }
    std::cout << "chunks " << viewer.fractal.drawing.renderer.piecesDrawn() << ", triangles "
              << viewer.fractal.drawing.renderer.trianglesDrawn() << "\n";
    return 0;
}

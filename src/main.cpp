// fractal-terrain: walk and float over a random fractal landscape.
#include "application.h"

int main(int, char**)
{
    application app;
    app.main();
    return 0;   // not reached: the program ends through Escape
}

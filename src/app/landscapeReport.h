// landscapeReport: what the console says of the landscape: the heightmap
// file's problems, the key help and first line at start, the parameter line
// and what each parameter key did.
#ifndef LANDSCAPEREPORT_H
#define LANDSCAPEREPORT_H

#include "fractal4.h"
#include "landscapeChange.h"
#include "landscapeFiles.h"

// Reads the recipe's heightmap, if any, into file. A bad file is one line on
// stderr and false; a note from the reader is one line on stderr too.
bool readLandscapeFile(const landscapeRecipe& recipe, landscapeFile& file);
// A bad file's line on stderr (the reader's message after the program's name).
void printFileProblem(const std::string& error);
// The reader's note of a file read (pixels taken as 1 m), when it has one, on stderr.
void printFileNote(const landscapeFile& file);

// The key help, then the parameter line of the landscape grown (an endless
// world's after the generator's line and, with erosion asked for, the line
// saying it is left as grown), or for the
// file's landscape a line saying what was loaded.
void printFirstLandscape(const landscapeRecipe& recipe, const landscapeFile& file,
                         const cFractal& fractal);
// "N: <depth>,Decay: <decay>, Displacement: <displacement>[, Erosion: <passes>]".
void printParameters(const cFractal& fractal);
// The generator key's line, before the new landscape's parameter line.
void printGenerator(const cFractal& fractal);
// The line for erosion asked of an endless world (R, Shift+R, --erosion).
void printNotErodible();
// The line for what a parameter key did: the parameter line when it changed
// the landscape, else why not. Returns true when it changed.
bool printChange(const landscapeChange& change, const cFractal& fractal);

#endif

// optionTable: one row per command-line option: its name, the kind and
// limits of its value, the field it sets, its message and its --help lines.
#ifndef OPTIONTABLE_H
#define OPTIONTABLE_H

#include <string>
#include <variant>

#include "options.h"

// What an option's value is: none, a whole number or a decimal within the
// row's limits, or text that the row's own function checks and stores.
enum class valueKind { none, whole, number, decimal, text };

typedef std::variant<std::monostate, bool options::*, int options::*, unsigned options::*,
                     float options::*, double options::*>
    optionField;

struct optionRow {
    const char* name;
    const char* alias;              // a short spelling of the name, or nullptr
    const char* argument;           // what --help calls the value; nullptr for none
    valueKind kind;
    double low, high;               // the limits of a number
    optionField field;              // where a flag or number goes
    bool options::* given;          // also set when the option is given, or nullptr
    bool (*parseText)(const std::string&, options&);   // a text value: false when bad
    const char* expected;           // what a bad value's message asks for
    const char* help;               // '\n' continues in the description's column
    std::string (*shownDefault)();  // the default --help names when it is not the field's
};

// The table's order is --help's; the ids follow it.
enum optionId {
    seedOption, framesOption, screenshotOption, mouseSensitivityOption, depthOption, decayOption,
    displacementOption, generatorOption, atOption, erosionOption, lookOption, exportHeightmapOption,
    exportMeshOption, quietOption, heightmapOption, heightRangeOption, windowOption,
    verticalExaggerationOption, sizeOption, maxFpsOption, frameBudgetOption, pixelErrorOption,
    frameLogOption, viewLogOption, helpOption, versionOption, optionCount
};

extern const optionRow optionTable[optionCount];

// Reads value as the row's kind into o (a flag's value is ignored); false
// when it is not one or out of the row's limits, with nothing stored.
bool parseValue(const optionRow& row, const std::string& value, options& o);

// text with the row's limits and default in place of {low}, {high} and {default}.
std::string filledIn(const optionRow& row, const std::string& text);

#endif

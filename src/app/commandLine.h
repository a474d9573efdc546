// commandLine: the command line parsed into options, without opening a
// window, and the usage and version texts.
#ifndef COMMANDLINE_H
#define COMMANDLINE_H

#include <string>

#include "options.h"

// Either the options, or a one-line message naming what was wrong.
struct parsedOptions {
    options values;
    std::string error;

    bool ok() const { return error.empty(); }
};

parsedOptions parseOptions(int argc, const char* const* argv);

std::string usageText();
std::string versionText();

#endif

// landscapeChange: what a parameter key did to the landscape, for the
// application to say: it changed it, or a limit held the parameter, or the
// parameter means nothing for a file's landscape, or erosion nothing for an
// endless world.
#ifndef LANDSCAPECHANGE_H
#define LANDSCAPECHANGE_H

struct landscapeChange {
    enum outcome { changed, atLimit, notForFiles, notErodible };
    enum parameterKind { depth, decay, displacement, erosion };

    outcome result = changed;
    parameterKind parameter = depth;   // the parameter the key is for
    bool upwards = true;               // the key raises it; at a limit, its maximum held it
    float value = 0;                   // at a limit, the value it stays at

    static landscapeChange made(parameterKind parameter) { return {changed, parameter, true, 0}; }
    static landscapeChange limited(parameterKind parameter, int steps, float value)
    {
        return {atLimit, parameter, steps > 0, value};
    }
};

#endif

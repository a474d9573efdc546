// screenshotRequests: the pictures asked of the next frame, by a path
// (--screenshot) or numbered (F12), saved from the frame just drawn.
#ifndef SCREENSHOTREQUESTS_H
#define SCREENSHOTREQUESTS_H

#include <string>

class screenshotRequests {
public:
    // The next frame saved to path; error() tells the outcome after it.
    void requestNamed(const std::string& path);
    // The next frame saved as terrain-NNNN.png, once for each request: several
    // may come in one pass. A failure is reported on standard error.
    void requestNumbered() { numberedWanted++; }
    bool pending() const { return captureWanted || numberedWanted > 0; }
    // Reads the width x height picture just drawn, before the swap, and saves
    // it for every request made since the last call.
    void save(int width, int height);
    // Why the last named picture could not be saved; empty when it was.
    const std::string& error() const { return captureError; }

private:
    bool captureWanted = false;
    std::string capturePath;
    std::string captureError;
    int numberedWanted = 0;
};

#endif

// viewerWindow: the SDL window the viewer draws in: its size, the full
// screen, and whether it holds the pointer.
#ifndef VIEWERWINDOW_H
#define VIEWERWINDOW_H

class viewerWindow {
public:
    // SDL's video started, SDL_Quit due at exit; a failure ends the process
    // with one line saying why.
    void startVideo();
    // The GL window at the size asked (--size), once it is known to fit the
    // screen and to be one a user can see; swapControl asks the driver to pace
    // the frames at the display's rate.
    void open(int width, int height, bool swapControl);
    // F11: the whole screen at its own size, and back to the window. False
    // when nothing changed: the screen's size is unknown or the switch failed.
    bool toggleFullScreen();
    // F9: the pointer back to the desktop; again, grabbed as at start.
    void toggleGrab();
    // Holds the pointer and hides it while grabbed, lets it go otherwise.
    void applyGrab() const;

    int width() const { return windowWidth; }
    int height() const { return windowHeight; }
    bool grabbed() const { return mouseGrabbed; }
    // The X connection's file descriptor, readable when input comes; -1 without one.
    int connection() const;

private:
    int chosenWidth = 400, chosenHeight = 400;   // as --size asks, kept for leaving the full screen
    int windowWidth = 400, windowHeight = 400;   // pixels drawn now
    bool mouseGrabbed = true;          // false after F9: the pointer is the desktop's
    bool fullScreen = false;           // F11
    int screenWidth = 0, screenHeight = 0;       // the desktop's, once the display is open

    void checkFitsScreen();
};

#endif

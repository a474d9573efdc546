// backgroundPriority: work that runs beside the view (a landscape made on its
// own thread, files written) gives way to the thread that draws: the calling
// thread, and every thread it starts afterwards (erosion's crew, the drawer
// of integers), is made nicer than the rest of the process. Linux keeps a
// nice value per thread, inherited by the threads it creates.
#ifndef BACKGROUNDPRIORITY_H
#define BACKGROUNDPRIORITY_H

// Nice this many steps above the process's: on two busy cores the drawing
// thread then gets most of its share of one, the work the rest.
const int backgroundNiceness = 10;

// Lowers the calling thread's priority by backgroundNiceness; where the
// system refuses, it stays as it was (the work is slower to give way, not wrong).
void runInBackground();

#endif

// Linked into every program of the sanitizer build only: the options the
// sanitizers start with (the *_OPTIONS environment variables still override
// them), so a test run by hand reports the same way as one run by ctest.
#include <dlfcn.h>

extern "C" {

// intercept_tls_get_addr=0: with it, this runtime guesses the bounds of each
// library's thread-local block from a header that glibc no longer writes, and
// where a block happens to start 16 bytes into a page (now and then, for the GL
// driver's compiler library) the leak check reads garbage bounds and crashes
// ("Tracer caught signal 11"). Without it those blocks are found as ordinary
// heap blocks through the thread's own block list, so leaks are still seen.
const char* __asan_default_options()
{
    return "detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0";
}

const char* __lsan_default_options()
{
    // Quiet about the suppressions used: stderr stays the program's own.
    return "suppressions=" TERRAIN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

}

namespace {

// Mesa unloads its driver when SDL_Quit closes the X display at exit, before
// LeakSanitizer looks; blocks the driver still holds then look leaked, from an
// unknown module that no suppression can name. One extra, never-released
// reference keeps it mapped, so they stay reachable from its data. Nothing
// else changes: GLX loads this same file anyway.
#ifdef TERRAIN_GL_DRIVER
__attribute__((constructor)) void keepGlDriverLoaded()
{
    dlopen(TERRAIN_GL_DRIVER, RTLD_NOW | RTLD_NODELETE);
}
#endif

}

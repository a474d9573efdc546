// backgroundPriority: the calling thread's nice value, through its thread id.
#include "backgroundPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

void runInBackground()
{
    const id_t thread = id_t(syscall(SYS_gettid));
    const int now = getpriority(PRIO_PROCESS, thread);
    setpriority(PRIO_PROCESS, thread, now + backgroundNiceness);
}

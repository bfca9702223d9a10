#include "platform/BackgroundThread.h"

#include <sys/resource.h>
#include <unistd.h>

void LowerThisThreadsPriority() {
    // On Linux the nice value is the thread's own: this leaves the rest of the process alone.
    // Failing, the thread simply keeps the normal priority.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

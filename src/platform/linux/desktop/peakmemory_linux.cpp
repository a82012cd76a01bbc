/*
 * Peak resident memory of this process as getrusage reports it; on Linux ru_maxrss counts
 * kilobytes.
 */
#include "platform/peakmemory.h"

#include <sys/resource.h>

long peakMemoryKiB()
{
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

/*
 * Reports the process's peak working set in KiB; 0 when the system cannot give the counters.
 */
#include "platform/peakmemory.h"

#include <windows.h>
#include <psapi.h>

long peakMemoryKiB()
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return long(counters.PeakWorkingSetSize / 1024);
}

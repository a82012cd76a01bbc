#pragma once

// The most memory this process has held in RAM at once so far, in KiB.
long peakMemoryKiB();

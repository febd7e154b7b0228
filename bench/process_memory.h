#pragma once

// The benchmark process's resident memory, as the kernel counts it.

namespace quorvane::bench {

// Starts counting the peak of the resident memory afresh.
void resetPeakMemory();
// The peak of the resident memory since the last reset, and what is resident now, in bytes.
double peakResidentBytes();
double residentBytes();

}  // namespace quorvane::bench

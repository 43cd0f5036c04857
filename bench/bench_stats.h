#pragma once
// Figures the benchmark programs share: a steady clock and percentiles of samples.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

namespace velmorant::bench {

using BenchClock = std::chrono::steady_clock;

inline double millisecondsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// The sample at fraction `p` of the sorted samples (0.5 the median, 0.99 the p99); samples not empty.
inline double percentile(std::vector<double> samples, double p) {
    std::sort(samples.begin(), samples.end());
    return samples[static_cast<std::size_t>(p * static_cast<double>(samples.size() - 1))];
}

}  // namespace velmorant::bench

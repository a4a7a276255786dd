#pragma once

// The headline of a benchmark: one line per measure, printed before any
// detail, so scripts and people read the same figure:
//
//   bench NAME: <ours> vs <baseline> = <ratio> (goal <goal>)
//
// Ours and the baseline are measured in the same run, so their ratio holds
// on a busy machine where the absolute figures do not.

#include <algorithm>
#include <cstdio>
#include <vector>

namespace brinka::bench {

struct Figure {
    double value = 0;
    const char* unit = "ms";
    int decimals = 1;
};

// The ratio divides by the baseline, counted as at least `floor` so that a
// baseline near nothing (an idle bare window) does not divide by zero.
inline void printBenchLine(const char* name, Figure ours, Figure baseline, const char* goal,
                           double floor = 0) {
    const double divisor = std::max(baseline.value, floor);
    std::printf("bench %s: %.*f %s vs %.*f %s = ", name, ours.decimals, ours.value, ours.unit,
                baseline.decimals, baseline.value, baseline.unit);
    if (divisor > 0)
        std::printf("%.2f", ours.value / divisor);
    else
        std::printf("n/a");
    std::printf(" (goal %s)\n", goal);
    std::fflush(stdout);
}

// The value below which a share `p` (0 to 1) of the samples lie.
inline double percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

inline double median(std::vector<double> values) {
    return percentile(std::move(values), 0.5);
}

} // namespace brinka::bench

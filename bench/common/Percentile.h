#pragma once
// The p-quantile (0..1) of a set of measurements: the value at that rank once sorted, 0 for none.

#include <algorithm>
#include <cstddef>
#include <vector>

inline double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size())))];
}

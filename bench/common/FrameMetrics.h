#pragma once
// The page benchmarks' figures in the metrics file (Metrics.h).

#include "Metrics.h"
#include "Percentile.h"

#include <algorithm>
#include <vector>

// The page benchmarks' figures: main-thread work per frame and the rendered frame, in ms.
inline void frameMetrics(const std::vector<double> &workMs, const std::vector<double> &renderMs)
{
    auto put = [](const char *what, const std::vector<double> &v) {
        if (v.empty())
            return;
        metric(std::string(what) + "_p50_ms", percentile(v, 0.5));
        metric(std::string(what) + "_p99_ms", percentile(v, 0.99));
        metric(std::string(what) + "_max_ms", *std::max_element(v.begin(), v.end()));
    };
    metric("frames", double(workMs.size()));
    put("work", workMs);
    put("render", renderMs);
}

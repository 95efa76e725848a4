#pragma once
// The figures of a benchmark in a form a script can read, beside its own human output: when the
// environment names a file in LUMENO_BENCH_METRICS, each metric() appends one line
// "name=value" to it (scripts/perf-report gives every benchmark a file of its own). Without the
// variable nothing is written.

#include <cstdio>
#include <cstdlib>
#include <string>

inline void metric(const std::string &name, double value)
{
    const char *path = std::getenv("LUMENO_BENCH_METRICS");
    if (!path || !*path)
        return;
    if (std::FILE *f = std::fopen(path, "a")) {
        std::fprintf(f, "%s=%.6g\n", name.c_str(), value);
        std::fclose(f);
    }
}

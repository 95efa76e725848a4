#pragma once
// What a fuzz target uses to report a broken property: the message and the failing condition on
// stderr, then abort(), which libFuzzer (and the replay runner) turn into a saved crash input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                          \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition);                  \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

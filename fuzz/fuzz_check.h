#pragma once

#include <cstdlib>

// A property every input must keep; its failure is a finding, so it ends the run as a crash does.
inline void fuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

// A property every input must keep; its failure is a finding, so it ends the run as a crash does.
inline void fuzzCheck(bool condition)
{
    if (!condition)
        std::abort();
}

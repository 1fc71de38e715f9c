#pragma once

#include <set>

/** Track markers of a disc side: times in seconds from the side's start, ascending, equal
    times collapsed into one. */
using MarkerSet = std::set<double>;

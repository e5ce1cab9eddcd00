#pragma once
#include <cstdint>

// One rider's running points in a tournament: id -1 is the player, 0 to 3 the opponents.
class StandingEntry {
public:
    int32_t id = 0;
    int32_t score = 0;
};

#pragma once
#include <string>
#include <vector>

// Names the dice in the name dialog suggests: German horse names a child knows or likes to
// say, every one short enough for the horse's card.
const std::vector<std::string>& SuggestedHorseNames();

// A suggestion other than `current`, drawn with the game's random numbers.
std::string NextSuggestedHorseName(const std::string& current);

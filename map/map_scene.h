#pragma once
// The map screen ("Map"), built from the layout file: the landscape, the seven places, the
// stable with the horse archive, the host badge, the tour's seven steps and the pointing
// hands, and the default buttons.
#include "engine/math.h"

struct MapLayout;

namespace mapscene {

// Where the map opens for a tour state: where the tour's next place is in view. `travel`
// is how far the map may move from its centre on each axis.
eng::Vec2 startPosition(int tutorialState, const MapLayout& layout, eng::Vec2 travel);

}  // namespace mapscene

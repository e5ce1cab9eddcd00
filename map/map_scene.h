#pragma once
// The map screen ("Map"), built from the layout file: the landscape, the seven places, the
// stable with the horse archive, the host badge, the tour's seven steps and the pointing
// hands, and the default buttons.
#include "engine/math.h"

struct MapLayout;

namespace mapscene {

// Where the map opens for a tour state: where the tour's next place is in view. `travel`
// is how far the map may move from its centre on each axis, `halfView` the camera's half
// width and height. Outside the tour's own openings, a place already on the map that would
// stand under the parents' buttons at the top right (wide windows show more of the map's
// right side) is moved out from under them, as far as the map can travel.
eng::Vec2 startPosition(int tutorialState, const MapLayout& layout, eng::Vec2 travel,
                        eng::Vec2 halfView = {13.655f, 7.68f});

}  // namespace mapscene

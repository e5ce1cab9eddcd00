#pragma once
// Where everything on the map stands: the landscape's size and tiles, the seven places and
// the stable, and the clouds. Read from the generated "Data/map_places.json" (written from
// assets/map/places.json), so a place can be moved without touching code.
#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"

struct MapSprite {
    std::string sprite;  // resource path without "-half"
    eng::Vec2 pos;       // centre, map units, map centre at (0, 0)
    eng::Vec2 size;
};

struct MapPlaceInfo {
    std::string key;    // "race", "cross_country", ... or "horse_archive"
    std::string scene;  // scene it opens; empty for the stable
    int tournament = 0;
    std::string label;  // German name on its plate
    std::string sprite;
    std::string highlight;
    eng::Vec2 pos;
    eng::Vec2 colliderOffset;
    eng::Vec2 colliderSize;
    eng::Vec2 labelOffset;
};

struct MapLayout {
    eng::Vec2 size;   // the whole landscape
    eng::Vec2 start;  // the map's position when the screen opens
    std::vector<MapSprite> tiles;
    std::vector<MapPlaceInfo> places;
    MapPlaceInfo horseArchive;
    std::vector<MapSprite> decorations;
    std::string labelBanner;

    const MapPlaceInfo* place(const std::string& key) const;

    // Parses the layout text; false and a reason when a required part is missing.
    static bool parse(const std::string& json, MapLayout& out, std::string& error);
    // The layout of the content folder ("<content>/Data/map_places.json"), read once.
    static const MapLayout* fromContent();
};

#pragma once
// Which parts of a software-drawn screen have to be drawn again. A screen that settles (the
// map under the open horse list: a big board, its paper, the veil, a dozen cards) mostly
// shows what it showed a frame ago; only a horse idling, a host talking or a butterfly
// changes. The drawing keeps the last frame in the screen's image and draws again only the
// rectangles where something changed, everything in them in its usual order.
//
// Every drawn thing is described by a key (the renderer, per camera), a hash of everything
// its pixels depend on (its look) and the pixels it may touch (its box). Comparing the
// frame's list with the last one gives the rectangles: the old and the new box of whatever
// changed, appeared or went. A change of order, of the cameras or of the screen size, or
// changes over a large part of the screen, draw everything.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace eng::detail {

// Pixels x0 <= x < x1, y0 <= y < y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long area() const { return empty() ? 0 : static_cast<long>(x1 - x0) * (y1 - y0); }
    bool overlaps(const PixelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool within(const PixelBox& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    bool operator==(const PixelBox&) const = default;
};
PixelBox unite(const PixelBox& a, const PixelBox& b);

struct DrawnThing {
    uint64_t key;
    uint64_t look;
    PixelBox box;
    // Drawn whole or not at all: a picture the renderer scales as it draws (a text) samples
    // its pixels a little differently when only a part of it is drawn.
    bool whole = false;
};

struct RedrawPlan {
    bool everything = true;
    std::vector<PixelBox> areas;  // when not everything: the rectangles to draw again (may be none)
};

// Boxes clipped to the w x h screen and joined where joining costs little, so a
// rectangle is not drawn over twice and there are few of them.
std::vector<PixelBox> joinAreas(std::vector<PixelBox> boxes, int w, int h);
// The areas grown over every thing to be drawn whole that they reach into, and joined again.
std::vector<PixelBox> growOverWholeThings(std::vector<PixelBox> areas, const std::vector<DrawnThing>& things, int w,
                                          int h);

class RedrawTracker {
public:
    // Beyond this share of the screen, drawing everything costs less than the rectangles.
    static constexpr double kMostOfTheScreen = 0.45;

    // The plan for a frame showing `things` (in drawing order) with `frameLook` (cameras,
    // screen size); remembered as the last frame.
    RedrawPlan plan(const std::vector<DrawnThing>& things, uint64_t frameLook, int w, int h);
    // The screen's image no longer holds the last frame: the next plan draws everything.
    void forget() { known_ = false; }
    bool knowsLastFrame() const { return known_; }

private:
    std::vector<DrawnThing> last_;
    std::unordered_map<uint64_t, size_t> lastIndex_;
    uint64_t lastFrameLook_ = 0;
    bool known_ = false;
};

}  // namespace eng::detail

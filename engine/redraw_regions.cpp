/*
 * Compares the things drawn in this frame with those of the last and works out which rectangles to
 * paint again. RedrawTracker::plan matches things by key and gathers boxes, joinAreas clips and
 * merges them, and growOverWholeThings widens the result around things that must not be cut. Each
 * plan replaces the remembered frame, so plans must follow the frames really drawn, with forget()
 * called when the image is lost.
 */
#include "engine/redraw_regions.h"

#include <algorithm>

namespace eng::detail {

// An empty box adds nothing, so a default PixelBox can start a running union; otherwise its zeros
// would drag the result to the top-left corner.
PixelBox unite(const PixelBox& a, const PixelBox& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

namespace {
// Two rectangles are drawn as one when that adds at most this many pixels to drawing both.
constexpr long kJoinSlack = 64 * 64;
// More rectangles than this are drawn as the one rectangle around them.
constexpr size_t kMostAreas = 16;
}  // namespace

std::vector<PixelBox> joinAreas(std::vector<PixelBox> boxes, int w, int h) {
    std::vector<PixelBox> out;
    out.reserve(boxes.size());
    for (PixelBox b : boxes) {
        b = {std::max(b.x0, 0), std::max(b.y0, 0), std::min(b.x1, w), std::min(b.y1, h)};
        if (!b.empty()) out.push_back(b);
    }
    // A grown rectangle may now join one already passed over, so the search restarts after each
    // join. Every join removes one box, so the loop ends.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < out.size() && !joined; ++i)
            for (size_t j = i + 1; j < out.size(); ++j) {
                const PixelBox u = unite(out[i], out[j]);
                // Two 100 x 100 boxes side by side with a gap of 20 unite to 22000 pixels, under
                // 20000 + 4096, and join; with a gap of 50 the 25000 pixels keep them apart.
                if (u.area() > out[i].area() + out[j].area() + kJoinSlack) continue;
                out[i] = u;
                out.erase(out.begin() + static_cast<long>(j));
                joined = true;
                break;
            }
    }
    if (out.size() > kMostAreas) {
        PixelBox all;
        for (const PixelBox& b : out) all = unite(all, b);
        out.assign(1, all);
    }
    return out;
}

std::vector<PixelBox> growOverWholeThings(std::vector<PixelBox> areas, const std::vector<DrawnThing>& things, int w,
                                          int h) {
    const PixelBox screen{0, 0, w, h};
    // Growing one area can reach into another whole thing: again until nothing is cut.
    for (int round = 0; round < 8; ++round) {
        bool grown = false;
        for (PixelBox& a : areas)
            for (const DrawnThing& t : things) {
                if (!t.whole || !t.box.overlaps(a)) continue;
                // Areas stay inside the screen, so a thing reaching past the edge would never
                // count as within one unless it is clipped first.
                const PixelBox onScreen{std::max(t.box.x0, 0), std::max(t.box.y0, 0), std::min(t.box.x1, w),
                                        std::min(t.box.y1, h)};
                if (onScreen.within(a)) continue;
                a = unite(a, onScreen);
                grown = true;
            }
        if (!grown) break;
        areas = joinAreas(std::move(areas), screen.x1, screen.y1);
    }
    return areas;
}

RedrawPlan RedrawTracker::plan(const std::vector<DrawnThing>& things, uint64_t frameLook, int w, int h) {
    RedrawPlan p;
    if (known_ && frameLook == lastFrameLook_) {
        p.everything = false;
        std::vector<PixelBox> boxes;
        std::vector<char> seen(last_.size(), 0);
        long before = -1;  // the last frame's place of the previous thing still shown
        for (const DrawnThing& t : things) {
            auto it = lastIndex_.find(t.key);
            if (it == lastIndex_.end()) {
                boxes.push_back(t.box);
                continue;
            }
            const long at = static_cast<long>(it->second);
            // Places must rise: if A, B, C becomes A, C, B, then B's old place 1 comes after C's 2
            // and everything is drawn. New things have no old place and skip this test.
            if (at <= before || seen[it->second]) {
                p.everything = true;  // drawn in another order: what lies over what changed
                break;
            }
            before = at;
            seen[it->second] = 1;
            const DrawnThing& old = last_[it->second];
            if (old.look != t.look || old.box != t.box) {
                boxes.push_back(old.box);
                boxes.push_back(t.box);
            }
        }
        if (!p.everything) {
            // Things not seen this time are gone; painting their old boxes again brings back what
            // lay beneath.
            for (size_t i = 0; i < last_.size(); ++i)
                if (!seen[i]) boxes.push_back(last_[i].box);
            p.areas = growOverWholeThings(joinAreas(std::move(boxes), w, h), things, w, h);
            long area = 0;
            for (const PixelBox& b : p.areas) area += b.area();
            if (static_cast<double>(area) > kMostOfTheScreen * w * h) p.everything = true;
        }
        if (p.everything) p.areas.clear();
    }
    // Remembered even when everything is drawn, so the next frame has something to compare with.
    last_ = things;
    lastIndex_.clear();
    lastIndex_.reserve(things.size());
    known_ = true;
    for (size_t i = 0; i < things.size(); ++i)
        if (!lastIndex_.emplace(things[i].key, i).second) known_ = false;  // a key twice: trust nothing
    lastFrameLook_ = frameLook;
    return p;
}

}  // namespace eng::detail

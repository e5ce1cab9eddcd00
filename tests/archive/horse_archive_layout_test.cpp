// Where the big card of the active horse goes beside the open board, on a 4:3 tablet, the
// 16:9 reference and a very wide phone: big enough to see the horse, inside the window,
// clear of the board and of the two tabs beside it.
#include <gtest/gtest.h>

#include "archive/horse_archive.h"

TEST(HorseArchiveLayout, BigCardStaysBigAndClearOnEveryWindowShape) {
    struct Case {
        float halfWidth;
        float minScale;
    } cases[] = {{7.68f * 4 / 3, 1.0f}, {7.68f * 16 / 9, 1.45f}, {7.68f * 20 / 9, 1.45f}};
    // The card at scale 1 (see activeProfilePlace) and the tabs beside the board, in the
    // board object's space, whose middle is kPanelHalfWidth right of the screen's left edge.
    constexpr float kCardHalfWidth = 5.9f / 2, kAbove = 4.4f, kBelow = 1.0f;
    constexpr float kBoardRight = HorseArchive::kPanelHalfWidth;
    constexpr float kTabsRight = kBoardRight + 1.9f, kTabsBottom = 1.2f - 0.9f;
    for (const Case& c : cases) {
        const ProfilePlace p = activeProfilePlace(c.halfWidth);
        EXPECT_GE(p.scale, c.minScale) << c.halfWidth;
        const float left = p.x - kCardHalfWidth * p.scale, right = p.x + kCardHalfWidth * p.scale;
        const float top = p.y + kAbove * p.scale, bottom = p.y - kBelow * p.scale;
        const float screenRight = 2 * c.halfWidth - HorseArchive::kPanelHalfWidth;
        EXPECT_GT(left, kBoardRight) << c.halfWidth;
        EXPECT_LT(right, screenRight) << c.halfWidth;
        EXPECT_GT(bottom, -7.68f) << c.halfWidth;
        EXPECT_LT(top, 7.68f) << c.halfWidth;
        EXPECT_TRUE(left > kTabsRight || top < kTabsBottom) << c.halfWidth << ": the card lies over the tabs";
    }
}

/*
 * Converts colours to and from hex text and grows a bounding box to take in a point.
 */
#include "engine/math.h"

#include <cstdio>

namespace eng {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool Color::parseHtml(const std::string& text, Color& out) {
    if (text.size() != 7 && text.size() != 9) return false;
    if (text[0] != '#') return false;
    // Alpha stays 255 when only six digits are given: "#FF8000" gives 255, 128, 0, 255.
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        v[i / 2] = hi * 16 + lo;
    }
    out = Color::rgb8(v[0], v[1], v[2], v[3]);
    return true;
}

std::string Color::toHex() const {
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5, then 128, written as 80. Alpha is left out.
    auto c = [](float f) { return static_cast<int>(clampf(f, 0.f, 1.f) * 255.f + 0.5f); };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", c(r), c(g), c(b));
    return buf;
}

void Bounds::encapsulate(Vec3 p) {
    // A point already inside moves neither corner, so the box never shrinks.
    Vec3 mn = min(), mx = max();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y), std::min(mn.z, p.z)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y), std::max(mx.z, p.z)};
    *this = fromMinMax(mn, mx);
}

}  // namespace eng

/*
 * Connects the colliders and rigidbodies of game objects to a Box2D world. Both register through
 * onEnable(), and each step() pushes transforms and shape fields into Box2D, advances it, writes
 * moved bodies back to their transforms and then delivers trigger enter, stay and exit calls.
 * Physics::Impl holds the bookkeeping for this, above all the last synced poses, which tell a
 * moved transform from a moved body. Point and area queries do not go through Box2D: they test the
 * registered colliders against their current transforms, so they also see moves made since the
 * last step.
 */
#include "engine/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "engine/game_object.h"
#include "engine/render_internal.h"
#include "engine/renderers.h"
#include "engine/world.h"

namespace eng {

namespace {

using detail::Affine2;

// ---- plane geometry -------------------------------------------------------

float cross(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Inverts the 2x2 part through its determinant and sends the translation back through the result.
// An object scaled to 0 on one axis has no inverse: the function returns false, leaves out
// unwritten, and the overlapPoint() callers treat that as no hit.
bool invert(const Affine2& m, Affine2& out) {
    float det = m.a * m.d - m.b * m.c;
    if (std::fabs(det) < 1e-12f) return false;
    float id = 1.f / det;
    out.a = m.d * id;
    out.b = -m.b * id;
    out.c = -m.c * id;
    out.d = m.a * id;
    out.tx = -(out.a * m.tx + out.c * m.ty);
    out.ty = -(out.b * m.tx + out.d * m.ty);
    out.tz = 0;
    return true;
}

// Even-odd crossing test.
bool pointInPolygon(const std::vector<Vec2>& poly, Vec2 p) {
    bool inside = false;
    size_t n = poly.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        Vec2 a = poly[i], b = poly[j];
        // One comparison is strict and both ends use the same one, so a corner exactly level with
        // p is not counted twice where the outline crosses that level. It also skips horizontal
        // edges, which keeps the divisor below from being zero.
        if ((a.y > p.y) != (b.y > p.y)) {
            float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// The border counts as inside.
bool inRect(Vec2 p, Vec2 mn, Vec2 mx) { return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y; }

// Liang-Barsky: does the segment pq meet the rectangle?
bool segmentMeetsRect(Vec2 p, Vec2 q, Vec2 mn, Vec2 mx) {
    // t0..t1 is the stretch of pq, as fractions of its length, that lies within the sides tested
    // so far. From x -1 to 3 against a rectangle from 0 to 2, the left side raises t0 to 0.25 and
    // the right side lowers t1 to 0.75.
    float t0 = 0, t1 = 1;
    float dx = q.x - p.x, dy = q.y - p.y;
    const float pk[4] = {-dx, dx, -dy, dy};
    const float qk[4] = {p.x - mn.x, mx.x - p.x, p.y - mn.y, mx.y - p.y};
    for (int i = 0; i < 4; ++i) {
        // The segment runs parallel to this side, so it is wholly inside or wholly outside of it.
        // Lying exactly on the side counts as inside.
        if (pk[i] == 0) {
            if (qk[i] < 0) return false;
            continue;
        }
        float t = qk[i] / pk[i];
        // A negative pk means the segment enters across this side, a positive one that it leaves.
        if (pk[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

float distPointSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a;
    float l2 = ab.dot(ab);
    // A segment of zero length is treated as the point a, which avoids dividing by zero.
    float t = l2 > 0 ? clampf((p - a).dot(ab) / l2, 0, 1) : 0;
    return (p - (a + ab * t)).length();
}

float distPointRect(Vec2 p, Vec2 mn, Vec2 mx) {
    // Inside the range both differences are zero or negative and 0 wins. For a range of 0 to 2, x
    // 5 gives 3 and x -1 gives 1.
    float dx = std::max({mn.x - p.x, 0.f, p.x - mx.x});
    float dy = std::max({mn.y - p.y, 0.f, p.y - mx.y});
    return std::sqrt(dx * dx + dy * dy);
}

float distSegmentRect(Vec2 p, Vec2 q, Vec2 mn, Vec2 mx) {
    if (segmentMeetsRect(p, q, mn, mx)) return 0;
    // When the two do not meet, the shortest link touches an end of the segment or a corner of the
    // rectangle, so these six distances are enough.
    float d = std::min(distPointRect(p, mn, mx), distPointRect(q, mn, mx));
    const Vec2 corners[4] = {mn, {mx.x, mn.y}, mx, {mn.x, mx.y}};
    for (Vec2 c : corners) d = std::min(d, distPointSegment(c, p, q));
    return d;
}

// A closed outline (any winding, convex or not) against an axis-aligned rectangle.
bool polygonMeetsRect(const std::vector<Vec2>& poly, Vec2 mn, Vec2 mx) {
    if (poly.empty()) return false;
    for (Vec2 v : poly)
        if (inRect(v, mn, mx)) return true;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if (segmentMeetsRect(poly[j], poly[i], mn, mx)) return true;
    // With no corner inside the rectangle and no edge across it, the two are either apart or the
    // rectangle lies wholly within the outline, so testing its centre decides.
    return poly.size() >= 3 && pointInPolygon(poly, (mn + mx) * 0.5f);
}

// Shoelace sum, positive for a counter-clockwise outline with y up: a unit square gives 1, or -1
// when listed the other way. Doubles limit the rounding loss for small outlines far from the
// origin.
float signedArea(const std::vector<Vec2>& p) {
    double a = 0;
    for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
    return static_cast<float>(a * 0.5);
}

// The box is flat in z, and pad widens it in x and y alone. No points give a zero box at the
// origin, so callers that want the object's position check for that first.
Bounds boundsOf(const std::vector<Vec2>& pts, float z, float pad = 0) {
    if (pts.empty()) return {};
    Vec2 mn = pts[0], mx = pts[0];
    for (Vec2 p : pts) {
        mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
        mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
    }
    return Bounds::fromMinMax({mn.x - pad, mn.y - pad, z}, {mx.x + pad, mx.y + pad, z});
}

std::vector<Vec2> toWorld(const Affine2& m, const std::vector<Vec2>& local, Vec2 offset) {
    std::vector<Vec2> out;
    out.reserve(local.size());
    // The offset is added before the matrix is applied, so it scales and turns with the object.
    for (Vec2 p : local) out.push_back(m.apply(p.x + offset.x, p.y + offset.y));
    return out;
}

// Counter-clockwise from the lower left for a positive size.
std::vector<Vec2> boxCorners(Vec2 offset, Vec2 size) {
    Vec2 h = size * 0.5f;
    return {{offset.x - h.x, offset.y - h.y}, {offset.x + h.x, offset.y - h.y},
            {offset.x + h.x, offset.y + h.y}, {offset.x - h.x, offset.y + h.y}};
}

// A circle stays a circle under uneven scaling and takes the larger factor: a scale of (2, -3)
// gives 3. The absolute value keeps a mirrored object's radius positive.
float maxAbsScale(Vec3 s) { return std::max(std::fabs(s.x), std::fabs(s.y)); }

// ---- convex pieces for Box2D ----------------------------------------------

// Ear clipping of a simple counter-clockwise outline into triangles (vertex indices).
std::vector<std::vector<int>> triangulate(const std::vector<Vec2>& p) {
    std::vector<std::vector<int>> tris;
    std::vector<int> idx(p.size());
    for (size_t i = 0; i < p.size(); ++i) idx[i] = static_cast<int>(i);
    auto inTriangle = [&](Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
        // Points on the border count as inside, so a vertex that touches the candidate triangle
        // also stops it from being cut off.
        return cross(a, b, q) >= 0 && cross(b, c, q) >= 0 && cross(c, a, q) >= 0;
    };
    // Each pass removes exactly one vertex, by clipping an ear or by the fallback below, so the
    // loop ends.
    while (idx.size() > 3) {
        size_t m = idx.size();
        bool clipped = false;
        for (size_t i = 0; i < m && !clipped; ++i) {
            int a = idx[(i + m - 1) % m], b = idx[i], c = idx[(i + 1) % m];
            // In a counter-clockwise outline a corner that turns right or runs straight cannot be
            // an ear.
            if (cross(p[a], p[b], p[c]) <= 1e-12f) continue;
            bool ear = true;
            for (int j : idx) {
                if (j == a || j == b || j == c) continue;
                // Where an outline touches itself, two indices share one position. Such a twin
                // would lie on the triangle's border and block the ear for good.
                if (p[j] == p[a] || p[j] == p[b] || p[j] == p[c]) continue;
                if (inTriangle(p[j], p[a], p[b], p[c])) {
                    ear = false;
                    break;
                }
            }
            if (!ear) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
        }
        if (clipped) continue;
        // No ear (a degenerate or self-touching outline): drop the flattest vertex so the
        // loop always ends.
        size_t worst = 0;
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < m; ++i) {
            float c = std::fabs(cross(p[idx[(i + m - 1) % m]], p[idx[i]], p[idx[(i + 1) % m]]));
            if (c < best) {
                best = c;
                worst = i;
            }
        }
        idx.erase(idx.begin() + static_cast<long>(worst));
    }
    // A leftover triangle without area is dropped, and an outline of fewer than three points
    // yields nothing.
    if (idx.size() == 3 && cross(p[idx[0]], p[idx[1]], p[idx[2]]) > 1e-12f) tris.push_back(idx);
    return tris;
}

// Checks that no three successive corners turn right. The small negative limit lets collinear
// corners pass in spite of rounding.
bool convexPolygon(const std::vector<Vec2>& p, const std::vector<int>& poly) {
    size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (cross(p[poly[i]], p[poly[(i + 1) % n]], p[poly[(i + 2) % n]]) < -1e-7f) return false;
    return true;
}

// Greedily joins neighbouring triangles into convex pieces of at most `maxVerts` corners.
std::vector<std::vector<int>> convexPieces(const std::vector<Vec2>& p, int maxVerts) {
    auto polys = triangulate(p);
    bool merged = true;
    // Each join starts the search over, because it changes polys and with it the indices and
    // references held by the loops.
    while (merged) {
        merged = false;
        for (size_t i = 0; i < polys.size() && !merged; ++i) {
            for (size_t j = i + 1; j < polys.size() && !merged; ++j) {
                auto& P = polys[i];
                auto& Q = polys[j];
                // The shared edge's two corners would be counted twice: two triangles make 3 + 3 -
                // 2 = 4 corners.
                if (static_cast<int>(P.size() + Q.size()) - 2 > maxVerts) continue;
                for (size_t e = 0; e < P.size() && !merged; ++e) {
                    int u = P[e], v = P[(e + 1) % P.size()];
                    auto qu = std::find(Q.begin(), Q.end(), u);
                    if (qu == Q.end()) continue;
                    size_t k = static_cast<size_t>(qu - Q.begin());
                    if (Q[(k + Q.size() - 1) % Q.size()] != v) continue;  // Q has the edge v -> u
                    std::vector<int> joined;
                    // For P {0, 1, 2} and Q {0, 2, 3} the shared edge is found at u 2, v 0. P read
                    // from v gives 0, 1, 2, and Q adds the corner between u and v, giving {0, 1,
                    // 2, 3}.
                    for (size_t s = 0; s < P.size(); ++s) joined.push_back(P[(e + 1 + s) % P.size()]);  // v .. u
                    for (size_t s = 1; s + 1 < Q.size(); ++s) joined.push_back(Q[(k + s) % Q.size()]);
                    if (!convexPolygon(p, joined)) continue;
                    // P stays in place during the erase below, since j is greater than i.
                    P = std::move(joined);
                    polys.erase(polys.begin() + static_cast<long>(j));
                    merged = true;
                }
            }
        }
    }
    return polys;
}

// A Box2D polygon from corner points, or false when Box2D would reject it (too few
// distinct corners or no area).
bool makePolygonShape(const std::vector<b2Vec2>& pts, b2PolygonShape& shape) {
    std::vector<b2Vec2> unique;
    // Slightly more than the half slop within which Box2D's Set() merges points by itself, so
    // corners that stay distinct here stay distinct there as well.
    const float weld = 0.6f * b2_linearSlop;
    for (auto& v : pts) {
        bool dup = false;
        for (auto& u : unique)
            if (b2DistanceSquared(u, v) < weld * weld) dup = true;
        if (!dup) unique.push_back(v);
    }
    if (unique.size() < 3 || unique.size() > static_cast<size_t>(b2_maxPolygonVertices)) return false;
    double area = 0;
    for (size_t i = 0, j = unique.size() - 1; i < unique.size(); j = i++)
        area += double(unique[j].x) * unique[i].y - double(unique[i].x) * unique[j].y;
    // area holds twice the polygon's area at this point, hence the half. Set() expects a usable
    // hull, so thin slivers have to be turned away before it.
    if (std::fabs(area) * 0.5 < 1e-5) return false;
    // Set() works out the hull order itself, so clockwise corners, as a mirrored scale produces,
    // are accepted.
    shape.Set(unique.data(), static_cast<int32>(unique.size()));
    return true;
}

// Collider-local point -> the body's frame.
struct ToBody {
    Vec3 s;
    Vec2 o;
    float c, sn;
    ToBody(Vec3 scale, Vec2 off, float rotDeg)
        : s(scale), o(off), c(std::cos(rotDeg * kDegToRad)), sn(std::sin(rotDeg * kDegToRad)) {}
    b2Vec2 operator()(Vec2 p) const {
        // Scale first, then rotation, then the shift. With scale 2, a turn of 90 degrees and
        // offset (5, 0), the point (1, 0) goes to (2, 0), then (0, 2), and ends at (5, 2).
        float x = p.x * s.x, y = p.y * s.y;
        return {o.x + x * c - y * sn, o.y + x * sn + y * c};
    }
};

// Box2D copies the shape into the fixture, so callers can pass one from their stack.
b2Fixture* addFixture(b2Body* body, const b2Shape& shape, const Collider2D& c) {
    b2FixtureDef d;
    d.shape = &shape;
    // On a dynamic body with a positive mass this settles just how the mass is shared between its
    // fixtures, because applyMass() rescales the total.
    d.density = 1.f;
    d.friction = 0.4f;
    d.restitution = 0.f;
    d.isSensor = c.isTrigger;
    // colliderOf() reads this pointer back during contacts, so fixtures have to go before their
    // collider does. Physics::remove() sees to that.
    d.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    return body->CreateFixture(&d);
}

Collider2D* colliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Dynamic: return b2_dynamicBody;
        case BodyType::Kinematic: return b2_kinematicBody;
        case BodyType::Static: return b2_staticBody;
    }
    return b2_dynamicBody;
}

// Box2D derives the mass from density and area; the game gives it directly.
void applyMass(b2Body* b, float mass) {
    if (!b || b->GetType() != b2_dynamicBody) return;
    // Starts again from the fixtures, so the centre of mass and the inertia match the present
    // shapes before they are scaled.
    b->ResetMassData();
    // Without a positive mass the value derived from density stays.
    if (mass <= 0) return;
    b2MassData md;
    b->GetMassData(&md);
    // Mass and inertia grow by the same factor: fixtures giving mass 2 and inertia 3, with a
    // wanted mass of 6, lead to k 3 and inertia 9.
    float k = md.mass > 0 ? mass / md.mass : mass;
    md.I *= k;
    md.mass = mass;
    b->SetMassData(&md);
}

// Order of creation: object id, then the component's place on its object.
std::pair<uint64_t, size_t> creationKey(const Collider2D* c) {
    const GameObject* o = c->gameObject();
    size_t i = 0;
    for (auto& p : o->components()) {
        if (p.get() == c) break;
        ++i;
    }
    // Built from ids and places, not addresses, so collider lists and trigger calls sorted by it
    // do not depend on where objects lie in memory.
    return {o->id(), i};
}

// Mixes the float's bits and not its value, so any change of bits counts, even 0 to -0. The result
// also depends on the order of the calls.
uint64_t mixBits(uint64_t h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return (h ^ bits) * 1099511628211ull;
}

// Changes to a collider's public shape fields are picked up by comparing this.
uint64_t shapeSignature(const Collider2D* c) {
    // Covers the offset and the shape's own fields. Scale, pose and the trigger flag are compared
    // separately in syncCollider().
    uint64_t h = 1469598103934665603ull;
    h = mixBits(h, c->offset.x);
    h = mixBits(h, c->offset.y);
    if (auto* b = dynamic_cast<const BoxCollider2D*>(c)) {
        h = mixBits(h, b->size().x);
        h = mixBits(h, b->size().y);
    } else if (auto* ci = dynamic_cast<const CircleCollider2D*>(c)) {
        h = mixBits(h, ci->radius);
    } else if (auto* p = dynamic_cast<const PolygonCollider2D*>(c)) {
        for (auto& path : p->paths) {
            // The length marks where a path ends. Without it, moving a vertex from the end of one
            // path to the start of the next would leave the signature unchanged.
            h = mixBits(h, static_cast<float>(path.size()));
            for (Vec2 v : path) h = mixBits(mixBits(h, v.x), v.y);
        }
    } else if (auto* e = dynamic_cast<const EdgeCollider2D*>(c)) {
        h = mixBits(h, e->edgeRadius);
        for (Vec2 v : e->points) h = mixBits(mixBits(h, v.x), v.y);
    }
    return h;
}

// Exact rectangle test of any collider kind, in world space.
bool colliderMeetsRect(const Collider2D* c, Vec2 mn, Vec2 mx) {
    const GameObject* o = c->gameObject();
    Affine2 m = detail::worldAffine(o);
    // Works on the transformed corners, so a turned box is tested as the shape it is and not by
    // its wider bounds.
    if (auto* b = dynamic_cast<const BoxCollider2D*>(c))
        return polygonMeetsRect(toWorld(m, boxCorners(c->offset, b->size()), {0, 0}), mn, mx);
    if (auto* ci = dynamic_cast<const CircleCollider2D*>(c)) {
        Vec2 centre = m.apply(c->offset.x, c->offset.y);
        return distPointRect(centre, mn, mx) <= ci->radius * maxAbsScale(o->transform().lossyScale());
    }
    if (auto* p = dynamic_cast<const PolygonCollider2D*>(c)) {
        for (auto& path : p->paths)
            if (polygonMeetsRect(toWorld(m, path, c->offset), mn, mx)) return true;
        return false;
    }
    if (auto* e = dynamic_cast<const EdgeCollider2D*>(c)) {
        // The points go through the matrix but edgeRadius does not, so it acts as a distance in
        // world units.
        auto w = toWorld(m, e->points, c->offset);
        // A single point has no segment to walk and is tested as a disc.
        if (w.size() == 1) return distPointRect(w[0], mn, mx) <= e->edgeRadius;
        for (size_t i = 1; i < w.size(); ++i)
            if (distSegmentRect(w[i - 1], w[i], mn, mx) <= e->edgeRadius) return true;
        return false;
    }
    // Another kind of collider: its bounds.
    Bounds b = c->bounds();
    return b.min().x <= mx.x && b.max().x >= mn.x && b.min().y <= mx.y && b.max().y >= mn.y;
}

// ---- tracing ----------------------------------------------------------------

// Douglas-Peucker on an open chain; keeps the end points.
void simplifyChain(const std::vector<Vec2>& p, size_t first, size_t last, float eps, std::vector<bool>& keep) {
    // An explicit stack of index ranges stands in for recursion, so a long outline cannot exhaust
    // the call stack. Inner points get marked here; simplifyClosed() marks the ends before it
    // calls.
    std::vector<std::pair<size_t, size_t>> stack{{first, last}};
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        float worst = 0;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i) {
            float d = distPointSegment(p[i], p[a], p[b]);
            if (d > worst) {
                worst = d;
                at = i;
            }
        }
        // The farthest point stays and splits the range in two. If even that one lies within eps,
        // all points between a and b are left out: (1, 0.1) between (0, 0) and (2, 0) goes when
        // eps is 0.5.
        if (worst > eps) {
            keep[at] = true;
            stack.push_back({a, at});
            stack.push_back({at, b});
        }
    }
}

std::vector<Vec2> simplifyClosed(const std::vector<Vec2>& p, float eps) {
    size_t n = p.size();
    // So few corners are returned as they are.
    if (n <= 4) return p;
    // Split the loop at the vertex farthest from the first one.
    size_t far = 0;
    // Starting below zero makes sure far becomes at least 1, even when all points coincide.
    float best = -1;
    for (size_t i = 1; i < n; ++i) {
        float d = (p[i] - p[0]).length();
        if (d > best) {
            best = d;
            far = i;
        }
    }
    std::vector<Vec2> ring(p);
    // Repeating the first vertex at index n makes the closing edge part of the second chain.
    // Splitting at far gives each chain two ends to measure against; a single chain from the first
    // vertex back to itself would have no base line.
    ring.push_back(p[0]);
    std::vector<bool> keep(ring.size(), false);
    keep[0] = keep[far] = keep[n] = true;
    simplifyChain(ring, 0, far, eps, keep);
    simplifyChain(ring, far, n, eps, keep);
    std::vector<Vec2> out;
    // Stops before index n, so the repeated first vertex is not output twice.
    for (size_t i = 0; i < n; ++i)
        if (keep[i]) out.push_back(ring[i]);
    return out;
}

// Outer outlines of the pixels whose alpha is above the threshold, as loops of pixel
// corners (image coordinates, y down). Follows pixel edges with the opaque side on the
// right; at a corner shared by two diagonal pixels it turns right, so such pixels make
// separate outlines.
std::vector<std::vector<Vec2>> traceOutlinesOf(const Sprite& s, int threshold);

// Outlines are traced once per picture and threshold: a horse shown again (in the box, on
// the next visit to the creator) reuses them.
std::vector<std::vector<Vec2>> traceOutlines(const Sprite& s, int threshold) {
    if (!s.texture || s.w <= 0 || s.h <= 0) return {};
    if (s.texture->path().empty()) return traceOutlinesOf(s, threshold);  // made in memory
    static std::unordered_map<std::string, std::vector<std::vector<Vec2>>> cache;
    char dims[96];
    // The key joins path, picture size, sprite rectangle and threshold. Pivot and pixels per unit
    // are left out because the loops hold plain pixel corners; traceFromSprite() applies both
    // later to its own copy.
    std::snprintf(dims, sizeof dims, "|%d|%d|%d|%d|%d|%d|%d", s.texture->width(), s.texture->height(), s.x, s.y, s.w,
                  s.h, threshold);
    std::string key = s.texture->path() + dims;
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    auto loops = traceOutlinesOf(s, threshold);
    // A damaged picture (no pixels) is not remembered: its file may be mended.
    if (s.texture->failed()) return loops;
    // Emptying the whole cache bounds its memory; outlines still in use are simply traced again.
    if (cache.size() >= 512) cache.clear();
    cache.emplace(std::move(key), loops);
    return loops;
}

std::vector<std::vector<Vec2>> traceOutlinesOf(const Sprite& s, int threshold) {
    const int w = s.w, h = s.h;
    std::vector<std::vector<Vec2>> loops;
    if (!s.texture || w <= 0 || h <= 0) return loops;
    std::vector<uint8_t> solid(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) solid[static_cast<size_t>(y) * w + x] = s.texture->alphaAt(s.x + x, s.y + y) > threshold;
    // Pixels beyond the sprite's rectangle count as transparent, so a picture that is opaque up to
    // its border still gets a closed outline.
    auto at = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && solid[static_cast<size_t>(y) * w + x]; };

    // A row of w pixels has w + 1 corners, so a corner's id is y * vw + x, and ed.from % vw and
    // ed.from / vw turn it back into coordinates.
    const int vw = w + 1;
    struct Edge {
        int from, to, dir;  // dir: 0 +x, 1 +y (down), 2 -x, 3 -y
    };
    std::vector<Edge> edges;
    // At most two edges leave one corner, namely where two opaque pixels meet diagonally. -1 marks
    // a free place.
    std::vector<std::array<int, 2>> out(static_cast<size_t>(vw) * (h + 1), {-1, -1});
    auto vid = [&](int x, int y) { return y * vw + x; };
    auto add = [&](int x0, int y0, int x1, int y1, int dir) {
        int id = static_cast<int>(edges.size());
        edges.push_back({vid(x0, y0), vid(x1, y1), dir});
        auto& o = out[static_cast<size_t>(vid(x0, y0))];
        (o[0] < 0 ? o[0] : o[1]) = id;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!at(x, y)) continue;
            // Each opaque pixel adds an edge per transparent neighbour, running clockwise as seen
            // on screen. A lone pixel at (0, 0) yields (0, 0) to (1, 0) to (1, 1) to (0, 1) and
            // back, which keeps the opaque side on the right.
            if (!at(x, y - 1)) add(x, y, x + 1, y, 0);
            if (!at(x + 1, y)) add(x + 1, y, x + 1, y + 1, 1);
            if (!at(x, y + 1)) add(x + 1, y + 1, x, y + 1, 2);
            if (!at(x - 1, y)) add(x, y + 1, x, y, 3);
        }
    std::vector<bool> used(edges.size(), false);
    for (size_t start = 0; start < edges.size(); ++start) {
        if (used[start]) continue;
        std::vector<Vec2> loop;
        int e = static_cast<int>(start);
        int prevDir = -1;
        while (e >= 0 && !used[static_cast<size_t>(e)]) {
            used[static_cast<size_t>(e)] = true;
            const Edge& ed = edges[static_cast<size_t>(e)];
            // A corner is stored just where the direction changes, so a row of three pixels gives
            // four corners instead of eight.
            if (ed.dir != prevDir) loop.push_back({static_cast<float>(ed.from % vw), static_cast<float>(ed.from / vw)});
            prevDir = ed.dir;
            auto& o = out[static_cast<size_t>(ed.to)];
            int next = -1;
            // Directions count clockwise on screen, so adding 1 turns right, 0 goes straight on
            // and 3 turns left. Trying them in this order keeps diagonal neighbours apart.
            for (int turn : {1, 0, 3}) {
                for (int cand : o)
                    if (cand >= 0 && !used[static_cast<size_t>(cand)] && edges[static_cast<size_t>(cand)].dir == (ed.dir + turn) % 4) {
                        next = cand;
                        break;
                    }
                if (next >= 0) break;
            }
            e = next;
        }
        // The first corner may sit in the middle of a straight run.
        if (loop.size() >= 3) {
            Vec2 a = loop.back(), b = loop[0], c = loop[1];
            if (std::fabs(cross(a, b, c)) < 1e-6f) loop.erase(loop.begin());
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

}  // namespace

// ---- Rigidbody2D ------------------------------------------------------------

Vec2 Rigidbody2D::velocity() const {
    if (body_) {
        b2Vec2 v = body_->GetLinearVelocity();
        return {v.x, v.y};
    }
    // Before a body exists, the value that createBody() will hand over is reported.
    return hasPendingVelocity_ ? pendingVelocity_ : Vec2{};
}

// Without a body the velocity waits in pendingVelocity_ until createBody() passes it to the new
// one.
void Rigidbody2D::setVelocity(Vec2 v) {
    if (body_) {
        body_->SetLinearVelocity({v.x, v.y});
        if (body_->GetType() != b2_staticBody) body_->SetAwake(true);
        return;
    }
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

// Without a body the force is dropped, unlike an impulse: a force acts over the next step and has
// no lasting velocity to store.
void Rigidbody2D::addForce(Vec2 f) {
    if (body_) body_->ApplyForceToCenter({f.x, f.y}, true);
}

void Rigidbody2D::addImpulse(Vec2 i) {
    if (body_) {
        body_->ApplyLinearImpulseToCenter({i.x, i.y}, true);
        return;
    }
    if (mass > 0) {
        // An impulse divided by the mass is a change of velocity: 6 on a mass of 2 adds 3. The
        // check above keeps a zero mass out of the division.
        pendingVelocity_ += i * (1.f / mass);
        hasPendingVelocity_ = true;
    }
}

void Rigidbody2D::setBodyType(BodyType t) {
    bodyType = t;
    if (body_ && body_->GetType() != toB2(t)) {
        body_->SetType(toB2(t));
        // SetType() makes Box2D recompute the mass from density, so the given mass has to be put
        // back.
        applyMass(body_, mass);
    }
}

void Rigidbody2D::onEnable() { Physics::get().addBody(this); }
void Rigidbody2D::onDisable() { Physics::get().removeBody(this); }
// May follow onDisable() for the same body; removeBody() ignores one that is no longer registered.
void Rigidbody2D::onDestroy() { Physics::get().removeBody(this); }

// ---- Collider2D ---------------------------------------------------------------

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Walks up from the collider's own object, so the nearest active rigidbody wins. A disabled
    // one is passed over and the search goes on with the ancestors.
    for (const GameObject* o = gameObject(); o; o = o->parent())
        for (auto* rb : o->getComponents<Rigidbody2D>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider2D::onEnable() { Physics::get().add(this); }
void Collider2D::onDisable() { Physics::get().remove(this); }
void Collider2D::onDestroy() { Physics::get().remove(this); }

void Collider2D::refresh() {
    // The next physics step sees a scale that cannot match and builds the fixtures anew.
    builtScale_ = {std::numeric_limits<float>::quiet_NaN(), 0, 0};
}

// ---- BoxCollider2D ------------------------------------------------------------

void BoxCollider2D::awake() {
    // With sized_ set, size and offset stay as they are; otherwise they are taken from the sprite.
    if (sized_) return;
    auto* sr = getComponent<SpriteRenderer>();
    if (!sr || !sr->sprite()) return;
    auto r = detail::spriteLocalRect(*sr);
    // The box covers the sprite's local rectangle: x from -0.5 to 1.5 gives width 2 and offset
    // 0.5.
    size_ = {r.x1 - r.x0, r.y1 - r.y0};
    offset = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
}

bool BoxCollider2D::overlapPoint(Vec2 world) const {
    Affine2 inv;
    if (!gameObject() || !invert(detail::worldAffine(gameObject()), inv)) return false;
    // Taking the point into local space turns a rotated and scaled box into a plain comparison
    // with half sizes. The offset is a local value, so it comes off after the inverse.
    Vec2 l = inv.apply(world.x, world.y) - offset;
    return std::fabs(l.x) <= size_.x * 0.5f && std::fabs(l.y) <= size_.y * 0.5f;
}

Bounds BoxCollider2D::bounds() const {
    if (!gameObject()) return {};
    Affine2 m = detail::worldAffine(gameObject());
    // An upright box around the turned corners: a unit square at 45 degrees has bounds about 1.41
    // wide.
    return boundsOf(toWorld(m, boxCorners(offset, size_), {0, 0}), m.tz);
}

void BoxCollider2D::buildFixtures(b2Body* body, Vec3 scale, Vec2 off, float rot) {
    ToBody tb(scale, off, rot);
    std::vector<b2Vec2> pts;
    for (Vec2 p : boxCorners(offset, size_)) pts.push_back(tb(p));
    b2PolygonShape shape;
    // A box squashed flat gets no fixture and so meets nothing in Box2D.
    if (makePolygonShape(pts, shape)) fixtures_.push_back(addFixture(body, shape, *this));
}

// ---- CircleCollider2D -----------------------------------------------------------

bool CircleCollider2D::overlapPoint(Vec2 world) const {
    if (!gameObject()) return false;
    Affine2 m = detail::worldAffine(gameObject());
    Vec2 c = m.apply(offset.x, offset.y);
    // The same larger-axis rule as in buildFixtures(), so queries and simulation agree on the
    // radius.
    float r = radius * maxAbsScale(transform().lossyScale());
    return (world - c).length() <= r;
}

Bounds CircleCollider2D::bounds() const {
    if (!gameObject()) return {};
    Affine2 m = detail::worldAffine(gameObject());
    Vec2 c = m.apply(offset.x, offset.y);
    float r = radius * maxAbsScale(transform().lossyScale());
    return {{c.x, c.y, m.tz}, {r, r, 0}};
}

void CircleCollider2D::buildFixtures(b2Body* body, Vec3 scale, Vec2 off, float rot) {
    float r = radius * maxAbsScale(scale);
    // A circle of almost no size gets no fixture.
    if (r < 1e-4f) return;
    b2CircleShape shape;
    // The centre goes through the full mapping, so uneven scaling shifts the offset per axis
    // although the radius uses a single factor.
    shape.m_p = ToBody(scale, off, rot)(offset);
    shape.m_radius = r;
    fixtures_.push_back(addFixture(body, shape, *this));
}

// ---- PolygonCollider2D ------------------------------------------------------------

void PolygonCollider2D::traceFromSprite(const Sprite& sprite, int alphaThreshold) {
    // Old paths go first, so a sprite without any outline leaves the collider empty instead of
    // keeping the previous shape.
    paths.clear();
    auto loops = traceOutlines(sprite, alphaThreshold);
    if (loops.empty()) return;
    // With 100 pixels per unit and a pivot at (50, 50), the image corner (0, 0) becomes (-0.5,
    // 0.5).
    const float ppu = sprite.pixelsPerUnit > 0 ? sprite.pixelsPerUnit : 100.f;
    // Image corners (y down) -> local units around the pivot (y up).
    for (auto& l : loops)
        for (Vec2& p : l) p = {(p.x - sprite.pivot.x) / ppu, (sprite.pivot.y - p.y) / ppu};
    // The largest outline is an outer one; holes wind the other way round.
    size_t largest = 0;
    for (size_t i = 1; i < loops.size(); ++i)
        if (std::fabs(signedArea(loops[i])) > std::fabs(signedArea(loops[largest]))) largest = i;
    // The sign is read off the largest loop instead of being assumed, since flipping y also flips
    // the winding.
    const bool outerPositive = signedArea(loops[largest]) > 0;
    const float minArea = 4.f / (ppu * ppu);  // specks of a few pixels are noise
    const size_t kMaxVertices = 48;
    for (auto& l : loops) {
        float a = signedArea(l);
        // Loops with the opposite sign are holes and are skipped, so a ring-shaped picture
        // collides as a filled disc.
        if ((a > 0) != outerPositive || std::fabs(a) < minArea) continue;
        // Starts with a tolerance of one pixel and widens it to 1.4, 1.96 and so on until at most
        // 48 corners remain. Each try starts from the full loop l, so the errors of earlier tries
        // do not add up.
        float eps = 1.f / ppu;
        std::vector<Vec2> s = simplifyClosed(l, eps);
        while (s.size() > kMaxVertices) {
            eps *= 1.4f;
            s = simplifyClosed(l, eps);
        }
        // Simplifying can collapse a thin outline to a line, so corner count and area are checked
        // again.
        if (s.size() < 3 || std::fabs(signedArea(s)) < minArea) continue;
        if (signedArea(s) < 0) std::reverse(s.begin(), s.end());
        paths.push_back(std::move(s));
    }
    refresh();
}

void PolygonCollider2D::awake() {
    // Paths that are already set win over the sprite.
    if (!paths.empty()) return;
    if (auto* sr = getComponent<SpriteRenderer>(); sr && sr->sprite()) traceFromSprite(*sr->sprite());
}

bool PolygonCollider2D::overlapPoint(Vec2 world) const {
    Affine2 inv;
    if (!gameObject() || !invert(detail::worldAffine(gameObject()), inv)) return false;
    Vec2 l = inv.apply(world.x, world.y) - offset;
    // Being inside one path is enough, and each path is tested on its own, so overlapping paths do
    // not cancel out.
    for (auto& path : paths)
        if (path.size() >= 3 && pointInPolygon(path, l)) return true;
    return false;
}

Bounds PolygonCollider2D::bounds() const {
    if (!gameObject()) return {};
    Affine2 m = detail::worldAffine(gameObject());
    std::vector<Vec2> all;
    for (auto& path : paths) {
        auto w = toWorld(m, path, offset);
        all.insert(all.end(), w.begin(), w.end());
    }
    // Without points the box shrinks to the object's position and not to the world origin, which
    // boundsOf() would give.
    if (all.empty()) return {{m.tx, m.ty, m.tz}, {}};
    return boundsOf(all, m.tz);
}

void PolygonCollider2D::buildFixtures(b2Body* body, Vec3 scale, Vec2 off, float rot) {
    // The signature covers the paths alone, because the pieces are stored in path coordinates.
    // Offset, scale and rotation are applied further down, so changing those does not repeat the
    // costly cutting.
    uint64_t sig = 1469598103934665603ull;
    for (auto& path : paths) {
        sig = mixBits(sig, static_cast<float>(path.size()));
        for (Vec2 v : path) sig = mixBits(mixBits(sig, v.x), v.y);
    }
    if (!hasPieces_ || sig != piecesOf_) {
        pieces_.clear();
        for (auto& raw : paths) {
            if (raw.size() < 3) continue;
            // Repeated neighbours, including a last point equal to the first, would give edges of
            // zero length and are left out before cutting.
            std::vector<Vec2> path;
            for (Vec2 p : raw)
                if (path.empty() || !(path.back() == p)) path.push_back(p);
            if (path.size() > 1 && path.front() == path.back()) path.pop_back();
            if (path.size() < 3) continue;
            // triangulate() recognises ears by their left turn, so it needs a counter-clockwise
            // outline.
            if (signedArea(path) < 0) std::reverse(path.begin(), path.end());
            for (auto& piece : convexPieces(path, b2_maxPolygonVertices)) {
                std::vector<Vec2> pts;
                pts.reserve(piece.size());
                for (int i : piece) pts.push_back(path[static_cast<size_t>(i)]);
                pieces_.push_back(std::move(pts));
            }
        }
        piecesOf_ = sig;
        hasPieces_ = true;
    }
    ToBody tb(scale, off, rot);
    std::vector<b2Vec2> pts;
    // Runs parallel to fixtures_ and names the piece each fixture came from. The numbers can
    // differ because flat pieces get no fixture: with piece 1 of three flat, it holds 0 and 2.
    fixturePiece_.clear();
    for (size_t i = 0; i < pieces_.size(); ++i) {
        pts.clear();
        for (Vec2 p : pieces_[i]) pts.push_back(tb(p + offset));
        b2PolygonShape shape;
        if (makePolygonShape(pts, shape)) {
            fixtures_.push_back(addFixture(body, shape, *this));
            fixturePiece_.push_back(i);
        }
    }
}

// Moves the corners of existing fixtures to a new scale or pose. The paths must be the ones the
// pieces were cut from; syncCollider() checks the signature before it calls. Returning false asks
// for a full rebuild.
bool PolygonCollider2D::reshapeFixtures(Vec3 scale, Vec2 off, float rot) {
    if (!hasPieces_ || fixtures_.empty() || fixtures_.size() != fixturePiece_.size()) return false;
    ToBody tb(scale, off, rot);
    std::vector<b2Vec2> pts;
    // Every new shape is finished before the first one is stored, so returning false leaves all
    // fixtures as they were.
    std::vector<b2PolygonShape> shapes(fixtures_.size());
    for (size_t i = 0; i < fixtures_.size(); ++i) {
        if (fixturePiece_[i] >= pieces_.size()) return false;
        pts.clear();
        for (Vec2 p : pieces_[fixturePiece_[i]]) pts.push_back(tb(p + offset));
        // A piece squashed flat at this scale cannot stay a fixture: build them all anew.
        if (!makePolygonShape(pts, shapes[i])) return false;
    }
    // Overwriting the geometry keeps the fixture objects, so their contacts are not ended and
    // begun again as a rebuild would do.
    for (size_t i = 0; i < fixtures_.size(); ++i) *static_cast<b2PolygonShape*>(fixtures_[i]->GetShape()) = shapes[i];
    return true;
}

// ---- EdgeCollider2D -------------------------------------------------------------

bool EdgeCollider2D::overlapPoint(Vec2 world) const {
    if (!gameObject() || points.empty()) return false;
    auto w = toWorld(detail::worldAffine(gameObject()), points, offset);
    // A lone point acts as a disc of edgeRadius. A closed chain is not filled: a point counts when
    // it is near a segment, not when it is enclosed.
    if (w.size() == 1) return (world - w[0]).length() <= edgeRadius;
    for (size_t i = 1; i < w.size(); ++i)
        if (distPointSegment(world, w[i - 1], w[i]) <= edgeRadius) return true;
    return false;
}

Bounds EdgeCollider2D::bounds() const {
    if (!gameObject()) return {};
    Affine2 m = detail::worldAffine(gameObject());
    if (points.empty()) return {{m.tx, m.ty, m.tz}, {}};
    // edgeRadius pads the box on every side, which matches the distance that overlapPoint()
    // accepts.
    return boundsOf(toWorld(m, points, offset), m.tz, edgeRadius);
}

void EdgeCollider2D::buildFixtures(b2Body* body, Vec3 scale, Vec2 off, float rot) {
    ToBody tb(scale, off, rot);
    // One fixture per segment, so a single point gives none.
    for (size_t i = 1; i < points.size(); ++i) {
        b2Vec2 a = tb(points[i - 1] + offset), b = tb(points[i] + offset);
        // Box2D cannot work with edges of almost no length, so segments shorter than its slop are
        // passed over.
        if (b2Distance(a, b) < b2_linearSlop) continue;
        b2EdgeShape shape;
        shape.SetTwoSided(a, b);
        fixtures_.push_back(addFixture(body, shape, *this));
    }
}

// ---- Physics ------------------------------------------------------------------

using ColliderPair = std::pair<Collider2D*, Collider2D*>;

// Box2D reports contacts here while its world is locked during Step(), when bodies and fixtures
// may not be created or destroyed. The listener methods therefore just record; game code is called
// afterwards from dispatchTriggers().
struct Physics::Impl : b2ContactListener {
    // Keeps both poses as last seen, each in its own units. syncBody() compares the transform with
    // its old value and writeBack() the body with its own, so rounding between degrees and radians
    // never looks like a move.
    struct BodyRec {
        Rigidbody2D* rb;
        Vec2 pos;      // the transform's world pose when last synced
        float rot = 0;
        b2Vec2 bodyPos;  // the body's pose when last synced
        float bodyAngle = 0;
    };
    // The values the fixtures were last built with. syncCollider() compares them with the present
    // ones to decide whether to leave, reshape or rebuild.
    struct ColRec {
        b2Body* body = nullptr;  // where the fixtures were built
        Vec2 relOffset;
        float relRot = 0;
        bool trigger = false;
        uint64_t signature = 0;
        Vec2 ownPos;  // pose of the collider's own static body
        float ownRot = 0;
    };

    std::vector<BodyRec> bodies;
    std::unordered_map<Collider2D*, ColRec> cols;
    std::unordered_set<Collider2D*> live;
    std::map<ColliderPair, int> touching;  // trigger contacts Box2D reports, by fixture count
    std::set<ColliderPair> began;          // pairs that began during the current step
    std::set<ColliderPair> manual;         // kinematic pairs tested here (Box2D skips them)
    std::set<ColliderPair> delivered;      // entered and not yet exited
    // Bodies whose mass has to be set again. Collecting them lets step() do it once per body,
    // after all its colliders are in place.
    std::unordered_set<Rigidbody2D*> massDirty;
    bool stepping = false;

    // Orders the two pointers, so (a, b) and (b, a) are the same entry in every set.
    static ColliderPair key(Collider2D* a, Collider2D* b) { return a < b ? ColliderPair{a, b} : ColliderPair{b, a}; }

    bool pairOf(b2Contact* c, ColliderPair& out) const {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        // At least one side has to be a trigger; solid contacts are left to Box2D.
        if (!fa->IsSensor() && !fb->IsSensor()) return false;
        Collider2D* a = colliderOf(fa);
        Collider2D* b = colliderOf(fb);
        if (!a || !b || a == b) return false;
        out = key(a, b);
        return true;
    }
    void BeginContact(b2Contact* c) override {
        ColliderPair k;
        if (!pairOf(c, k)) return;
        // Counts fixture contacts, as one collider may have many fixtures: a polygon of three
        // pieces inside a trigger box counts 3, and the pair ends when the third contact does.
        ++touching[k];
        // Remembers pairs that may be gone again by the end of the step, so that
        // dispatchTriggers() can still report them.
        if (stepping) began.insert(k);
    }
    void EndContact(b2Contact* c) override {
        ColliderPair k;
        if (!pairOf(c, k)) return;
        auto it = touching.find(k);
        if (it != touching.end() && --it->second <= 0) touching.erase(it);
    }

    // The result points into bodies and is valid until a body is added or removed.
    BodyRec* find(Rigidbody2D* rb) {
        for (auto& r : bodies)
            if (r.rb == rb) return &r;
        return nullptr;
    }

    static void destroyFixtures(Collider2D* c) {
        // Destroying a fixture makes Box2D call EndContact() for its touching contacts, which
        // keeps the counts in touching right. The collider must still exist at this moment.
        for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
        c->fixtures_.clear();
    }

    void createBody(b2World* w, BodyRec& r) {
        Rigidbody2D* rb = r.rb;
        Vec3 p = rb->transform().position();
        float rot = rb->transform().rotation();
        b2BodyDef d;
        d.type = toB2(rb->bodyType);
        d.position = {p.x, p.y};
        d.angle = rot * kDegToRad;
        d.gravityScale = rb->gravityScale;
        d.fixedRotation = rb->fixedRotation;
        d.linearDamping = rb->linearDrag;
        d.userData.pointer = reinterpret_cast<uintptr_t>(rb);
        rb->body_ = w->CreateBody(&d);
        if (rb->hasPendingVelocity_) {
            rb->body_->SetLinearVelocity({rb->pendingVelocity_.x, rb->pendingVelocity_.y});
            // The stored velocity is used once; from here on the body holds it.
            rb->hasPendingVelocity_ = false;
        }
        applyMass(rb->body_, rb->mass);
        r.pos = p.xy();
        r.rot = rot;
        // Read back from the body, so writeBack() compares Box2D's own floats and does not take a
        // resting body for a moved one.
        r.bodyPos = rb->body_->GetPosition();
        r.bodyAngle = rb->body_->GetAngle();
    }

    // Moves bodies to transforms that changed and keeps the body settings current.
    void syncBody(b2World* w, BodyRec& r) {
        Rigidbody2D* rb = r.rb;
        // reset() drops the bodies but keeps their records, so the next step makes them again
        // here.
        if (!rb->body_) createBody(w, r);
        b2Body* b = rb->body_;
        if (b->GetType() != toB2(rb->bodyType)) {
            b->SetType(toB2(rb->bodyType));
            massDirty.insert(rb);
        }
        if (b->IsFixedRotation() != rb->fixedRotation) {
            b->SetFixedRotation(rb->fixedRotation);
            massDirty.insert(rb);
        }
        // The tolerance grows with the mass, because floats do: a mass of 50 may differ by 0.00005
        // before it is set again.
        if (b->GetType() == b2_dynamicBody && std::fabs(b->GetMass() - rb->mass) > 1e-6f * std::max(1.f, rb->mass))
            massDirty.insert(rb);
        b->SetGravityScale(rb->gravityScale);
        b->SetLinearDamping(rb->linearDrag);
        Vec3 p = rb->transform().position();
        float rot = rb->transform().rotation();
        // A transform changed since the last sync wins over the simulation, and the body is placed
        // there with its velocity kept. An unchanged one leaves the body where Box2D has it.
        if (p.x != r.pos.x || p.y != r.pos.y || rot != r.rot) {
            b->SetTransform({p.x, p.y}, rot * kDegToRad);
            r.pos = p.xy();
            r.rot = rot;
            r.bodyPos = b->GetPosition();
            r.bodyAngle = b->GetAngle();
        }
    }

    // Puts the collider's fixtures on the right body, rebuilt when its shape, scale,
    // trigger flag or place on the body changed.
    void syncCollider(b2World* w, Collider2D* c) {
        ColRec& rec = cols[c];
        GameObject* o = c->gameObject();
        const Transform& t = o->transform();
        Rigidbody2D* rb = c->attachedRigidbody();
        b2Body* target = nullptr;
        Vec2 relOffset;
        float relRot = 0;
        if (rb && rb->body_) {
            // The collider has come under a rigidbody since the last step, so its own static body
            // goes. The fixtures are destroyed first, as fixtures_ would otherwise point into a
            // freed body.
            if (c->ownBody_) {
                destroyFixtures(c);
                w->DestroyBody(c->ownBody_);
                c->ownBody_ = nullptr;
                rec.body = nullptr;
            }
            target = rb->body_;
            // The pose relative to the body from local values only, so that it stays
            // exactly the same while the body moves.
            Vec2 p{0, 0};
            // Climbs from the collider's object to just below the rigidbody's, applying scale,
            // rotation and position at each level. Reading world poses instead would add rounding
            // that changes as the body moves and would force rebuilds.
            for (const GameObject* g = o; g && g != rb->gameObject(); g = g->parent()) {
                const Transform& gt = g->transform();
                float r = gt.localRotation() * kDegToRad, cs = std::cos(r), sn = std::sin(r);
                Vec3 s = gt.localScale();
                Vec2 q{p.x * s.x, p.y * s.y};
                p = Vec2{q.x * cs - q.y * sn, q.x * sn + q.y * cs} + gt.localPosition().xy();
                relRot += gt.localRotation();
            }
            // Box2D bodies have no scale, so the rigidbody's own is applied here: a child at (2,
            // 0) under a body scaled by 3 sits at (6, 0).
            Vec3 bs = rb->transform().lossyScale();
            relOffset = {p.x * bs.x, p.y * bs.y};
        } else {
            Vec3 p = t.position();
            float rot = t.rotation();
            // A collider without an active rigidbody gets a static body of its own. Moving the
            // object then moves this body, relOffset stays zero, and the fixtures need no rebuild.
            if (!c->ownBody_) {
                b2BodyDef d;
                d.type = b2_staticBody;
                d.position = {p.x, p.y};
                d.angle = rot * kDegToRad;
                c->ownBody_ = w->CreateBody(&d);
                rec.ownPos = p.xy();
                rec.ownRot = rot;
            } else if (p.x != rec.ownPos.x || p.y != rec.ownPos.y || rot != rec.ownRot) {
                c->ownBody_->SetTransform({p.x, p.y}, rot * kDegToRad);
                rec.ownPos = p.xy();
                rec.ownRot = rot;
            }
            target = c->ownBody_;
        }
        Vec3 scale = t.lossyScale();
        uint64_t sig = shapeSignature(c);
        bool same = rec.body == target && c->builtScale_ == scale && rec.relOffset == relOffset &&
                    rec.relRot == relRot && rec.trigger == c->isTrigger && rec.signature == sig;
        if (same) return;
        // Reshaping suits a change of scale or relative pose alone. A new body, trigger flag or
        // shape needs new fixtures.
        if (rec.body == target && target && rec.trigger == c->isTrigger && rec.signature == sig &&
            c->reshapeFixtures(scale, relOffset, relRot)) {
            // Only the pose or scale changed: the same fixtures, their corners moved; the
            // broad phase learns their new bounds from a transform set in place.
            target->SetTransform(target->GetPosition(), target->GetAngle());
            c->builtScale_ = scale;
            rec.relOffset = relOffset;
            rec.relRot = relRot;
            if (rb && target == rb->body_) massDirty.insert(rb);
            return;
        }
        // The body that loses the fixtures needs a new mass too, and it may be a different one
        // from the target. Static bodies have no mass and are skipped.
        if (rec.body && rec.body->GetType() == b2_dynamicBody)
            if (auto* old = reinterpret_cast<Rigidbody2D*>(rec.body->GetUserData().pointer)) massDirty.insert(old);
        destroyFixtures(c);
        c->buildFixtures(target, scale, relOffset, relRot);
        c->builtScale_ = scale;
        // Recorded even when no fixture came out, so a flat shape is not tried again at every
        // step.
        rec.body = target;
        rec.relOffset = relOffset;
        rec.relRot = relRot;
        rec.trigger = c->isTrigger;
        rec.signature = sig;
        if (rb && target == rb->body_) massDirty.insert(rb);
    }

    // Dynamic and moving kinematic bodies carry their objects along.
    void writeBack() {
        for (auto& r : bodies) {
            b2Body* b = r.rb->body_;
            if (!b || b->GetType() == b2_staticBody) continue;
            b2Vec2 p = b->GetPosition();
            float a = b->GetAngle();
            // A body that did not move is not written, so its transform does not pick up rounding
            // from the trip through radians.
            if (p.x == r.bodyPos.x && p.y == r.bodyPos.y && a == r.bodyAngle) continue;
            Transform& t = r.rb->transform();
            float z = t.position().z;
            t.setPosition({p.x, p.y, z});
            // Box2D's angle is a world angle while the transform stores a local one: a body at 90
            // degrees under a parent turned by 30 gets a local rotation of 60.
            float parentRot = t.rotation() - t.localRotation();
            t.setLocalRotation(a / kDegToRad - parentRot);
            r.bodyPos = p;
            r.bodyAngle = a;
            // The pose is read back from the transform after writing, so the next syncBody() does
            // not mistake this write for a move made by the game.
            r.pos = t.position().xy();
            r.rot = t.rotation();
        }
    }

    // Box2D makes no contacts between two bodies that are not dynamic; a kinematic body
    // passing a static trigger is still a trigger pair for the game.
    void findKinematicPairs(b2World* w) {
        manual.clear();
        struct Query : b2QueryCallback {
            b2Fixture* f = nullptr;
            int child = 0;
            std::set<ColliderPair>* out = nullptr;
            bool ReportFixture(b2Fixture* g) override {
                b2Body* a = f->GetBody();
                b2Body* b = g->GetBody();
                // Dynamic bodies are left out, because Box2D makes those contacts itself and they
                // arrive through touching.
                if (a == b || b->GetType() == b2_dynamicBody) return true;
                if (!f->IsSensor() && !g->IsSensor()) return true;
                Collider2D* ca = colliderOf(f);
                Collider2D* cb = colliderOf(g);
                if (!ca || !cb || ca == cb) return true;
                // The query finds candidates by their bounding boxes, so the real shapes are
                // tested before a pair counts. One overlapping child is enough.
                for (int32 k = 0; k < g->GetShape()->GetChildCount(); ++k)
                    if (b2TestOverlap(f->GetShape(), child, g->GetShape(), k, a->GetTransform(), b->GetTransform())) {
                        out->insert(key(ca, cb));
                        break;
                    }
                return true;
            }
        } q;
        q.out = &manual;
        // Two kinematic bodies find each other from both sides, but key() maps both finds to one
        // entry.
        for (auto& r : bodies) {
            b2Body* b = r.rb->body_;
            if (!b || b->GetType() != b2_kinematicBody) continue;
            for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
                for (int32 k = 0; k < f->GetShape()->GetChildCount(); ++k) {
                    q.f = f;
                    q.child = k;
                    w->QueryAABB(&q, f->GetAABB(k));
                }
        }
    }

    // Looks the pointer up without reading through it, so it can be asked about a collider that is
    // already destroyed.
    bool alive(Collider2D* c) const { return live.count(c) > 0; }

    enum class Hook { Enter, Stay, Exit };
    // Calls the hook on every component of `self`'s object (and of its rigidbody's object
    // when that is another one) with `other`.
    void call(Hook h, Collider2D* self, Collider2D* other, bool checkAlive) {
        std::vector<GameObject*> objs{self->gameObject()};
        if (auto* rb = self->attachedRigidbody(); rb && rb->gameObject() != objs[0]) objs.push_back(rb->gameObject());
        for (GameObject* o : objs) {
            for (Component* comp : o->getComponents<Component>()) {
                // An earlier hook may have switched off one of the two, and then the rest is not
                // called. Physics::remove() passes false, because its collider has already left
                // live when the exits go out.
                if (checkAlive && (!alive(self) || !alive(other))) return;
                switch (h) {
                    case Hook::Enter: comp->onTriggerEnter(other); break;
                    case Hook::Stay: comp->onTriggerStay(other); break;
                    case Hook::Exit: comp->onTriggerExit(other); break;
                }
            }
        }
    }
    // Both sides are told, each with the other as argument.
    void deliver(Hook h, const ColliderPair& p, bool checkAlive = true) {
        call(h, p.first, p.second, checkAlive);
        call(h, p.second, p.first, checkAlive);
    }

    using Key = std::pair<uint64_t, size_t>;
    // Compares the older collider of each pair first, then the younger: ids 3 and 9 come before 5
    // and 4, because 3 is less than 4. The sets themselves are ordered by address, which would
    // make the order of calls vary.
    static bool byCreation(const ColliderPair& x, const ColliderPair& y) {
        // Held by value: std::minmax of temporaries hands back references to them.
        std::pair<Key, Key> kx = std::minmax(creationKey(x.first), creationKey(x.second));
        std::pair<Key, Key> ky = std::minmax(creationKey(y.first), creationKey(y.second));
        return kx < ky;
    }

    void dispatchTriggers() {
        std::set<ColliderPair> now;
        for (auto& [k, n] : touching) now.insert(k);
        now.insert(manual.begin(), manual.end());
        // Compares what touches now with what was delivered: in both is a stay, delivered alone an
        // exit, touching alone an enter. A pair found in began alone has met and parted within the
        // step and is a flash.
        std::vector<ColliderPair> exits, enters, stays, flashes;
        for (auto& k : delivered)
            (now.count(k) ? stays : exits).push_back(k);
        for (auto& k : now)
            if (!delivered.count(k)) enters.push_back(k);
        for (auto& k : began)
            if (!now.count(k) && !delivered.count(k)) flashes.push_back(k);
        began.clear();
        // From here on the sorted copies are walked, since hooks may lead to Physics::remove(),
        // which erases from the sets.
        for (auto* v : {&exits, &enters, &stays, &flashes}) std::sort(v->begin(), v->end(), byCreation);
        for (auto& k : exits) {
            // Nothing erased means that remove() has already sent this exit during an earlier
            // hook.
            if (!delivered.erase(k)) continue;
            deliver(Hook::Exit, k);
        }
        for (auto& k : enters) {
            if (!alive(k.first) || !alive(k.second)) continue;
            // Recorded before the hooks run, so if one of them switches a collider off, remove()
            // finds the pair and sends its exit.
            delivered.insert(k);
            deliver(Hook::Enter, k);
        }
        // A pair that an exit or enter hook has ended meanwhile is no longer in delivered and gets
        // no stay.
        for (auto& k : stays)
            if (delivered.count(k)) deliver(Hook::Stay, k);
        // Met and parted within one step: still an enter and an exit.
        for (auto& k : flashes) {
            if (!alive(k.first) || !alive(k.second)) continue;
            deliver(Hook::Enter, k);
            deliver(Hook::Exit, k);
        }
    }
};

Physics& Physics::get() {
    static Physics p;
    if (!p.impl_) p.impl_ = std::make_shared<Impl>();
    return p;
}

b2World* Physics::world() {
    // Made on first use and again after reset(). The listener belongs to impl_, which reset()
    // keeps, so the new world is connected to the same records.
    if (!world_) {
        world_ = std::make_unique<b2World>(b2Vec2{gravity.x, gravity.y});
        world_->SetContactListener(impl_.get());
        // Bodies never sleep, so a trigger moved onto a resting body still notices it.
        world_->SetAllowSleeping(false);
    }
    return world_.get();
}

void Physics::add(Collider2D* c) {
    // Adding a collider twice is ignored. It needs its object, because the sort key is built from
    // it.
    if (!c || !c->gameObject() || impl_->live.count(c)) return;
    impl_->live.insert(c);
    auto k = creationKey(c);
    // Keeps colliders_ in order of creation whatever the order of enabling, so overlapPoint()
    // returns the oldest hit.
    auto at = std::lower_bound(colliders_.begin(), colliders_.end(), k,
                               [](Collider2D* x, const std::pair<uint64_t, size_t>& v) { return creationKey(x) < v; });
    colliders_.insert(at, c);
    // An empty record matches no body, so the next step() builds the fixtures. Queries find the
    // collider right away.
    impl_->cols[c] = {};
    c->fixtures_.clear();
    c->ownBody_ = nullptr;
}

void Physics::remove(Collider2D* c) {
    if (!c || !impl_->live.count(c)) return;
    Impl& im = *impl_;
    // Comes first, so the EndContact() calls it causes still meet a registered collider.
    Impl::destroyFixtures(c);
    // The body the fixtures were on is looked at before the collider's own body goes.
    if (auto it = im.cols.find(c); it != im.cols.end()) {
        b2Body* b = it->second.body;
        if (b && b->GetType() == b2_dynamicBody)
            if (auto* rb = reinterpret_cast<Rigidbody2D*>(b->GetUserData().pointer)) im.massDirty.insert(rb);
        im.cols.erase(it);
    }
    if (c->ownBody_ && world_) world_->DestroyBody(c->ownBody_);
    c->ownBody_ = nullptr;
    im.live.erase(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    auto involves = [c](const ColliderPair& k) { return k.first == c || k.second == c; };
    std::erase_if(im.touching, [&](auto& e) { return involves(e.first); });
    std::erase_if(im.began, involves);
    std::erase_if(im.manual, involves);
    std::vector<ColliderPair> exits;
    for (auto& k : im.delivered)
        if (involves(k)) exits.push_back(k);
    // The pairs leave delivered before any hook runs. A hook that switches off the other collider
    // then cannot cause a second exit for the same pair.
    for (auto& k : exits) im.delivered.erase(k);
    // A collider that goes away ends its trigger pairs at once.
    for (auto& k : exits) {
        Collider2D* other = k.first == c ? k.second : k.first;
        // An exit hook called for an earlier pair may have removed this one.
        if (!im.alive(other)) continue;
        im.call(Impl::Hook::Exit, c, other, false);
        if (im.alive(other)) im.call(Impl::Hook::Exit, other, c, false);
    }
}

void Physics::addBody(Rigidbody2D* b) {
    if (!b || impl_->find(b)) return;
    impl_->bodies.push_back({b, {}, 0, {}, 0});
    // The body is made at once and not at the next step, so forces and velocities set right after
    // enabling reach it.
    impl_->createBody(world(), impl_->bodies.back());
}

void Physics::removeBody(Rigidbody2D* b) {
    Impl& im = *impl_;
    auto it = std::find_if(im.bodies.begin(), im.bodies.end(), [b](auto& r) { return r.rb == b; });
    if (it == im.bodies.end()) return;
    im.bodies.erase(it);
    im.massDirty.erase(b);
    if (!b->body_) return;
    // The body's fixtures go with it; their colliders are built again on the next step.
    // Every collider built on it forgets it, also one whose shape gave no fixture.
    for (auto& [c, rec] : im.cols)
        if (rec.body == b->body_) {
            c->fixtures_.clear();
            rec.body = nullptr;
        }
    // delivered is left alone: a pair that touches again once the next step has rebuilt its
    // fixtures goes on without an exit, and any other gets its exit then.
    world_->DestroyBody(b->body_);
    b->body_ = nullptr;
}

std::vector<Collider2D*> Physics::overlapPointAll(Vec2 p) const {
    std::vector<Collider2D*> out;
    for (Collider2D* c : colliders_)
        if (c->isActiveAndEnabled() && c->overlapPoint(p)) out.push_back(c);
    return out;
}

Collider2D* Physics::overlapPoint(Vec2 p) const {
    // colliders_ is sorted by creation, so of several colliders under the point the oldest is
    // returned.
    for (Collider2D* c : colliders_)
        if (c->isActiveAndEnabled() && c->overlapPoint(p)) return c;
    return nullptr;
}

std::vector<Collider2D*> Physics::overlapAreaAll(Vec2 a, Vec2 b) const {
    // a and b may be any two opposite corners.
    Vec2 mn{std::min(a.x, b.x), std::min(a.y, b.y)}, mx{std::max(a.x, b.x), std::max(a.y, b.y)};
    std::vector<Collider2D*> out;
    for (Collider2D* c : colliders_)
        if (c->isActiveAndEnabled() && colliderMeetsRect(c, mn, mx)) out.push_back(c);
    return out;
}

void Physics::step(float dt) {
    Impl& im = *impl_;
    b2World* w = world();
    // Copied at every step, so a change to gravity takes effect with the next one.
    w->SetGravity({gravity.x, gravity.y});
    // Bodies come before colliders, because syncCollider() hangs its fixtures on rb->body_ and
    // that has to exist by then.
    for (auto& r : im.bodies) im.syncBody(w, r);
    // Callbacks of earlier colliders may switch others off: walk a copy.
    auto cols = colliders_;
    for (Collider2D* c : cols)
        if (im.alive(c) && c->isActiveAndEnabled()) im.syncCollider(w, c);
    // Waits until every collider is in place, since the centre of mass and inertia depend on all
    // fixtures of a body.
    for (Rigidbody2D* rb : im.massDirty)
        if (rb->body_) applyMass(rb->body_, rb->mass);
    im.massDirty.clear();

    im.stepping = true;
    // 8 velocity and 3 position iterations: more make joints and stacks stiffer and cost time.
    w->Step(dt, 8, 3);
    im.stepping = false;
    // Comes before the triggers, so hooks see transforms as they are after the step. The kinematic
    // search also has to precede dispatchTriggers(), which reads manual.
    im.writeBack();
    im.findKinematicPairs(w);
    im.dispatchTriggers();
}

void Physics::reset() {
    Impl& im = *impl_;
    // The world frees all bodies and fixtures with it, so the pointers to them are dropped first.
    // Bodies and colliders stay registered, and the next step() builds them anew.
    for (auto& r : im.bodies) r.rb->body_ = nullptr;
    for (auto& [c, rec] : im.cols) {
        c->fixtures_.clear();
        c->ownBody_ = nullptr;
        rec = {};
    }
    // Destroying a b2World reports no ended contacts, so the counts have to be emptied by hand.
    im.touching.clear();
    im.began.clear();
    im.manual.clear();
    im.massDirty.clear();
    // Pairs still entered stay so: they exit when their colliders go or stop touching.
    world_.reset();
}

}  // namespace eng

/*
 * Finds a camera pose from which a set of boxes fits the free part of the picture at several
 * screen shapes. A prop's size is read from its JSON template, placed in the world as eight
 * corners, and those corners are projected for each pose tried by a grid search. The search and
 * the visibility test share the same projection and lens, so they agree on what a pose shows. No
 * state is kept between calls. Angles are passed in degrees and turned into radians only where a
 * sine or tangent is taken.
 */
#include "HideShot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

namespace hs::levels {
namespace {

constexpr double kDeg = 3.14159265358979323846 / 180;

P3 Add(P3 a, P3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
P3 Sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
P3 Mul(P3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The camera's axes for a pitch and yaw (roll none), as the engine turns X, then Y.
struct Basis {
    P3 right, up, forward;
};
// At pitch 0 and yaw 0 the axes are +X, +Y and +Z. Yaw 90 turns forward to +X, and pitch 30 gives
// forward a y of -0.5, so the camera looks down. The three axes stay at right angles and of unit
// length, which Project needs for its dot products to be distances.
Basis BasisOf(double pitch, double yaw) {
    double sp = std::sin(pitch * kDeg), cp = std::cos(pitch * kDeg), sy = std::sin(yaw * kDeg), cy = std::cos(yaw * kDeg);
    return {{cy, 0, -sy}, {sy * sp, cp, cy * sp}, {sy * cp, -sp, cy * cp}};
}

// Viewport x, y and the depth in front of the camera.
P3 Project(const ShotPose& pose, const Basis& b, double tanV, double aspect, P3 world) {
    P3 d = Sub(world, pose.position);
    double z = Dot(d, b.forward);
    // A point level with the camera or behind it has no place in the picture and would divide by
    // zero, so callers must check z before they use x and y.
    if (z <= 1e-6) return {0, 0, z};
    // tanV is the tangent of half the vertical angle. With tanV 1, a point 10 ahead and 5 up lands
    // at y = 0.5 + 0.5 * 5 / 10 = 0.75.
    return {0.5 + 0.5 * Dot(d, b.right) / (z * tanV * aspect), 0.5 + 0.5 * Dot(d, b.up) / (z * tanV), z};
}

// The extent of the primitive meshes a template is composed of (each unit sized and centred;
// the cylinder and capsule are 2 high), children turned by their own rotation taken whole.
void Extent(const nlohmann::json& o, P3 origin, P3 scale, P3& min, P3& max, bool& any) {
    P3 pos{}, s{1, 1, 1};
    if (o.contains("position") && o["position"].is_array() && o["position"].size() == 3)
        pos = {o["position"][0].get<double>(), o["position"][1].get<double>(), o["position"][2].get<double>()};
    if (o.contains("scale") && o["scale"].is_array() && o["scale"].size() == 3)
        s = {o["scale"][0].get<double>(), o["scale"][1].get<double>(), o["scale"][2].get<double>()};
    P3 at = Add(origin, {pos.x * scale.x, pos.y * scale.y, pos.z * scale.z});
    P3 sc{s.x * scale.x, s.y * scale.y, s.z * scale.z};
    bool turned = o.contains("rotation");
    if (o.contains("components"))
        for (const auto& c : o["components"]) {
            if (c.value("type", "") != "MeshRenderer") continue;
            std::string mesh = c.value("mesh", "Box");
            // A negative scale mirrors a mesh but must not give a negative half size.
            P3 half{0.5 * std::fabs(sc.x), 0.5 * std::fabs(sc.y), 0.5 * std::fabs(sc.z)};
            if (mesh == "Cylinder" || mesh == "Capsule") half.y *= 2;
            if (mesh == "Plane") half = {5 * std::fabs(sc.x), 0, 5 * std::fabs(sc.z)};
            if (turned) {
                // A turned mesh gets the half diagonal on every axis, which holds it at any angle:
                // a unit box grows from 0.5 to about 0.87.
                double r = std::sqrt(Dot(half, half));
                half = {r, r, r};
            }
            // The first mesh sets the box outright, so whatever the caller left in min and max
            // does not widen it.
            min = any ? P3{std::min(min.x, at.x - half.x), std::min(min.y, at.y - half.y), std::min(min.z, at.z - half.z)} : Sub(at, half);
            max = any ? P3{std::max(max.x, at.x + half.x), std::max(max.y, at.y + half.y), std::max(max.z, at.z + half.z)} : Add(at, half);
            any = true;
        }
    if (o.contains("children"))
        for (const auto& c : o["children"]) Extent(c, at, sc, min, max, any);
}

} // namespace

// Holds the horizontal angle within its limits by changing the vertical one. With fov 55, a
// minimum of 40 and aspect 0.5, the horizontal angle would be about 29, so the vertical becomes
// about 72. The maximum is applied last and wins if the two conflict.
double Lens::VerticalAt(double aspect) const {
    double v = fov;
    auto horizontal = [&](double f) { return 2 * std::atan(std::tan(f * 0.5 * kDeg) * aspect) / kDeg; };
    auto vertical = [&](double h) { return 2 * std::atan(std::tan(h * 0.5 * kDeg) / aspect) / kDeg; };
    if (minHorizontal > 0 && horizontal(v) < minHorizontal) v = vertical(minHorizontal);
    if (maxHorizontal > 0 && horizontal(v) > maxHorizontal) v = vertical(maxHorizontal);
    return std::clamp(v, 1.0, 179.0);
}

// False means the file did not open, is not a JSON object or holds a value of the wrong type; min
// and max are then not to be used. A template that draws nothing still gives true, with an extent
// of zero.
bool TemplateExtent(const std::string& dataDir, const std::string& kind, P3& min, P3& max) {
    std::ifstream in(dataDir + "/resources/" + kind + ".json", std::ios::binary);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_object()) return false;
    bool any = false;
    try {
        // The template's own placement is where the prop stands: only its parts count.
        if (j.contains("components")) {
            nlohmann::json self = j;
            // The children are measured by the loop below; left in here they would count twice.
            self.erase("children");
            self.erase("position");
            Extent(self, {}, {1, 1, 1}, min, max, any);
        }
        if (j.contains("children"))
            for (const auto& c : j["children"]) Extent(c, {}, {1, 1, 1}, min, max, any);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    if (!any) min = max = {};
    return true;
}

Corners BoxAt(P3 at, double yaw, P3 min, P3 max, double margin) {
    Corners c;
    double s = std::sin(yaw * kDeg), co = std::cos(yaw * kDeg);
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of i pick the x, y and z side, so corner 0 is the low one and corner 7
        // the high one before turning.
        P3 l{(i & 1) ? max.x + margin : min.x - margin, (i & 2) ? max.y + margin : min.y - margin, (i & 4) ? max.z + margin : min.z - margin};
        // Turning +Z towards +X by the yaw.
        c[static_cast<size_t>(i)] = Add(at, {l.x * co + l.z * s, l.y, -l.x * s + l.z * co});
    }
    return c;
}

// Tries each turn, pitch, shift and distance in fixed steps and keeps the cheapest pose that
// passes every test. If none passes, or there are no boxes, the result has found false.
ShotPose FrameBoxes(const std::vector<Corners>& boxes, const std::vector<double>& tall, const std::vector<Corners>& avoid, double heading,
                    const Lens& lens, const std::vector<Opening>& openings) {
    ShotPose best;
    if (boxes.empty()) return best;
    P3 lo = boxes.front()[0], hi = lo;
    for (const Corners& b : boxes)
        for (const P3& p : b) {
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
        }
    P3 aim = Mul(Add(lo, hi), 0.5);
    constexpr double kSide = 0.04;  // of the width kept clear at either side
    double bestCost = 1e18;
    // Straight along the route reads best; turning towards the spot's side keeps what stands
    // further along the route out of the picture.
    for (double turn : {0.0, 20.0, 40.0, 60.0, 80.0})
    for (double pitch = 30; pitch <= 62; pitch += 4) {
        Basis b = BasisOf(pitch, heading + turn);
        for (double shift = -4; shift <= 4; shift += 0.25) {
            // Nearer is bigger; the first distance that fits is this pitch and shift's best.
            for (double d = 3; d <= 45; d += 0.1) {
                // Mostly distance, with small charges for leaving pitch 38 or the heading: a turn
                // of 20 costs as much as standing 1 m further back.
                double cost = d + 0.02 * std::fabs(pitch - 38) + 0.05 * turn;
                // The cost grows with d, so nothing further out can win either.
                if (cost >= bestCost) break;
                ShotPose pose;
                pose.pitch = pitch;
                pose.yaw = heading + turn;
                // The shift slides the camera along its own up axis without changing its angle,
                // which moves the boxes up or down the picture into an opening that is not
                // centred.
                pose.position = Add(Sub(aim, Mul(b.forward, d)), Mul(b.up, shift));
                bool fits = true;
                for (const Opening& o : openings) {
                    double tanV = std::tan(lens.VerticalAt(o.aspect) * 0.5 * kDeg);
                    for (size_t i = 0; i < boxes.size() && fits; ++i) {
                        double y0 = 1e9, y1 = -1e9;
                        for (const P3& p : boxes[i]) {
                            P3 v = Project(pose, b, tanV, o.aspect, p);
                            if (v.z < 0.5 || v.x < kSide || v.x > 1 - kSide || v.y < o.bottom || v.y > o.top) {
                                fits = false;
                                break;
                            }
                            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
                        }
                        // A box without an entry in tall may be any height.
                        if (fits && i < tall.size() && y1 - y0 < tall[i]) fits = false;
                    }
                    if (!fits) break;
                }
                // Must be set before the loop below, since Seen answers false for a pose that is
                // not found and the boxes to avoid would then pass unchecked.
                pose.found = fits;
                for (const Opening& o : openings)
                    for (const Corners& box : avoid) fits = fits && !Seen(pose, lens, o.aspect, box);
                if (fits) {
                    best = pose;
                    bestCost = cost;
                    break;
                }
            }
        }
    }
    return best;
}

// Tests the rectangle around the projected corners against the whole picture, not just the open
// rows. A box that spans x from -0.5 to 1.5 therefore counts even though no corner is inside. The
// answer may be true for a box that only comes close, which errs towards keeping it out.
bool Seen(const ShotPose& pose, const Lens& lens, double aspect, const Corners& box) {
    if (!pose.found) return false;
    Basis b = BasisOf(pose.pitch, pose.yaw);
    double tanV = std::tan(lens.VerticalAt(aspect) * 0.5 * kDeg);
    double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
    int behind = 0;
    for (const P3& p : box) {
        P3 v = Project(pose, b, tanV, aspect, p);
        if (v.z <= 0.05) {
            ++behind;
            continue;
        }
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    }
    if (behind == 8) return false;
    // Partly behind the camera: whatever of it is in front may reach across the picture.
    if (behind > 0) return true;
    return x1 >= 0 && x0 <= 1 && y1 >= 0 && y0 <= 1;
}

} // namespace hs::levels

// Writes the shipped glTF models: the runner and the seeker as low-poly characters rigged to one
// skeleton, with the clips the animators name (Idle, Walking, Running, LookAround, Crouch,
// Catched, Cheer), and the disguise props, each one model of the engine's own primitive shapes
// placed as the props were composed. Colours are read from the materials under the data folder,
// so a model and the shapes it replaces are the same colours. The output is the same for the
// same input.
//
//   model-gen DATA_DIR           (writes DATA_DIR/assets/models/*.glb)
//   model-gen DATA_DIR --check   (exits 1 naming each committed model that differs)
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Mat4.h"
#include "engine/core/Quat.h"
#include "engine/render/Mesh.h"

namespace {

using Json = nlohmann::json;
constexpr float kPi = 3.14159265f;
float Rad(float deg) { return deg * kPi / 180; }

struct V3 {
    float x = 0, y = 0, z = 0;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator-(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 operator*(V3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// A zero-length vector has no direction, so it comes back as +Y. Dividing by its length would put
// NaN into the normals.
V3 Unit(V3 a) {
    float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return l > 0 ? a * (1 / l) : V3{0, 1, 0};
}

// The default is the identity rotation. Clips rely on it: a joint they never set stays at its rest
// attitude.
struct Q {
    float x = 0, y = 0, z = 0, w = 1;
};
// The Hamilton product. In a * b the turn b is applied first and a second, so swapping the
// operands gives a different pose.
Q operator*(Q a, Q b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Degrees about each axis of glTF's right-handed space, applied X, then Z, then Y.
Q Rot(float xDeg, float yDeg = 0, float zDeg = 0) {
    // A unit quaternion about one axis, holding the sine and cosine of half the angle. For 90
    // degrees h is 45 degrees, so both the axis component and w come out near 0.707.
    auto axis = [](float deg, int a) {
        float h = Rad(deg) / 2, s = std::sin(h);
        Q q{0, 0, 0, std::cos(h)};
        (a == 0 ? q.x : a == 1 ? q.y : q.z) = s;
        return q;
    };
    // Read right to left: the X swing happens first, then Z leans the result sideways, then Y
    // turns it. The clips' angles are tuned to this order.
    return axis(yDeg, 1) * axis(zDeg, 2) * axis(xDeg, 0);
}

struct Colour {
    float r = 1, g = 1, b = 1;
};

// ---- the skeleton --------------------------------------------------------------------------
// Joints in glTF's space: +Y up, the character faces +Z, its left hand is on +X.
enum Joint { Hips, Spine, Chest, Head, ArmL, ForearmL, ArmR, ForearmR, LegL, ShinL, LegR, ShinR, kJoints };
// A joint rests with no rotation of its own, so `at` is enough to place it. A parent of -1 marks
// the root.
struct JointDef {
    const char* name;
    int parent;
    V3 at;  // rest offset from the parent
};
// Rows have to stand in the order of the Joint enum, because the enum value indexes this table,
// the poses, the skin's joint list and, with 2 added, the glTF nodes.
const JointDef kSkeleton[kJoints] = {
    {"Hips", -1, {0, 0.9f, 0}},       {"Spine", Hips, {0, 0.1f, 0}},      {"Chest", Spine, {0, 0.28f, 0}},
    {"Head", Chest, {0, 0.24f, 0}},   {"ArmL", Chest, {0.25f, 0.16f, 0}}, {"ForearmL", ArmL, {0, -0.28f, 0}},
    {"ArmR", Chest, {-0.25f, 0.16f, 0}}, {"ForearmR", ArmR, {0, -0.28f, 0}}, {"LegL", Hips, {0.11f, -0.06f, 0}},
    {"ShinL", LegL, {0, -0.42f, 0}},  {"LegR", Hips, {-0.11f, -0.06f, 0}}, {"ShinR", LegR, {0, -0.42f, 0}},
};

// Sums the offsets up the parent chain until it reaches -1. Plain addition is enough because the
// rest pose has no rotations. Head, for example, is 0.24 + 0.28 + 0.1 + 0.9 = 1.52 above the
// ground.
V3 RestWorld(int j) {
    V3 p;
    for (; j >= 0; j = kSkeleton[j].parent) p = p + kSkeleton[j].at;
    return p;
}

// ---- meshes --------------------------------------------------------------------------------
struct Vertex {
    V3 p, n;
    int joint;
};
// One material's worth of triangles, which becomes one glTF primitive. The indices count from the
// piece's own first vertex and are 16-bit, so a piece cannot address more than 65536 vertices.
struct Piece {
    std::vector<Vertex> v;
    std::vector<uint16_t> i;
    int material;
};

// Vertices are given in the whole character's rest-pose space, not relative to their joint. The
// inverse bind matrices written by Character take care of the difference.
struct Mesh {
    std::vector<Piece> pieces;

    // A box from `lo` to `hi` whose top is `taper` as wide as its bottom, bound to `joint`.
    void Box(V3 lo, V3 hi, int joint, int material, float taper = 1) {
        Piece pc{{}, {}, material};
        // Only x and z of the centre are used, since the taper narrows the top sideways and leaves
        // heights alone.
        V3 c{(lo.x + hi.x) / 2, 0, (lo.z + hi.z) / 2};
        // The bits of k choose the high side per axis: 1 for x, 2 for y, 4 for z. Corner 5 is
        // therefore high x, low y, high z.
        auto corner = [&](int k) {
            V3 p{k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z};
            // Top corners are scaled about the box's middle. With hi.x at 0.2, the middle at 0 and
            // a taper of 1.12, the top edge lands at 0.224, so a value above 1 widens the top.
            if (k & 2) p = {c.x + (p.x - c.x) * taper, p.y, c.z + (p.z - c.z) * taper};
            return p;
        };
        // Faces as corner indices, counter-clockwise seen from outside.
        const int faces[6][4] = {{1, 3, 7, 5}, {0, 4, 6, 2}, {2, 6, 7, 3}, {0, 1, 5, 4}, {4, 5, 7, 6}, {0, 2, 3, 1}};
        // Each face gets its own four vertices, 24 in all, so the edges stay hard instead of being
        // shaded smoothly across.
        for (const auto& f : faces) Quad(pc, corner(f[0]), corner(f[1]), corner(f[2]), corner(f[3]), joint);
        pieces.push_back(std::move(pc));
    }
    // A low-poly ellipsoid, or its top down to the angle `to` from the top.
    void Ball(V3 centre, V3 radius, int joint, int material, int slices = 10, int stacks = 7, float to = kPi) {
        Piece pc{{}, {}, material};
        // Both loops run to the end inclusive. The last column sits on the first one's place but
        // has its own vertices, so the default 10 slices and 7 stacks give 8 rings of 11, or 88
        // vertices.
        for (int s = 0; s <= stacks; ++s) {
            // The angle starts at the top pole. Stopping at kPi / 2 leaves an open dome with no
            // floor, which is what the cap and the beanie use.
            float a = to * static_cast<float>(s) / static_cast<float>(stacks);
            for (int k = 0; k <= slices; ++k) {
                float b = 2 * kPi * k / slices;
                V3 u{std::sin(a) * std::sin(b), std::cos(a), std::sin(a) * std::cos(b)};
                // The normal is the direction divided by the radii, not multiplied like the
                // position. On a squashed ellipsoid that keeps it perpendicular to the surface;
                // for equal radii the two agree.
                pc.v.push_back({{centre.x + u.x * radius.x, centre.y + u.y * radius.y, centre.z + u.z * radius.z},
                                Unit({u.x / radius.x, u.y / radius.y, u.z / radius.z}), joint});
            }
        }
        for (int s = 0; s < stacks; ++s)
            for (int k = 0; k < slices; ++k) {
                // Vertices lie ring after ring, slices + 1 to a ring. With 10 slices the first
                // vertex of ring 1 is number 11.
                auto at = [&](int ss, int kk) { return static_cast<uint16_t>(ss * (slices + 1) + kk); };
                // Both triangles run counter-clockwise seen from outside. Next to a pole one of
                // the two collapses to zero area and draws nothing.
                pc.i.insert(pc.i.end(), {at(s, k), at(s + 1, k), at(s + 1, k + 1), at(s, k), at(s + 1, k + 1), at(s, k + 1)});
            }
        pieces.push_back(std::move(pc));
    }
    // A cone standing on `base`.
    void Cone(V3 base, float radius, float height, int joint, int material, int slices = 10) {
        Piece pc{{}, {}, material};
        V3 tip = base + V3{0, height, 0};
        for (int k = 0; k < slices; ++k) {
            float a = 2 * kPi * k / slices, b = 2 * kPi * (k + 1) / slices;
            V3 p{base.x + std::sin(a) * radius, base.y, base.z + std::cos(a) * radius};
            V3 q{base.x + std::sin(b) * radius, base.y, base.z + std::cos(b) * radius};
            // The side triangle, then below it the same edge reversed. The reversal makes the
            // floor triangle's normal point down; together the floor triangles close the cone
            // around the centre of its base.
            Tri(pc, p, q, tip, joint);
            Tri(pc, q, p, base, joint);
        }
        pieces.push_back(std::move(pc));
    }

    // The normal follows from the winding, so the corners must be given counter-clockwise seen
    // from outside. Any other order turns both the lighting and the visible side inwards.
    static void Tri(Piece& pc, V3 a, V3 b, V3 c, int joint) {
        V3 n = Unit(Cross(b - a, c - a));
        auto base = static_cast<uint16_t>(pc.v.size());
        for (V3 p : {a, b, c}) pc.v.push_back({p, n, joint});
        pc.i.insert(pc.i.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)});
    }
    // Takes the normal from the first three corners and splits the face along a to c, so the four
    // corners must lie in one plane and form a convex outline.
    static void Quad(Piece& pc, V3 a, V3 b, V3 c, V3 d, int joint) {
        V3 n = Unit(Cross(b - a, c - a));
        auto base = static_cast<uint16_t>(pc.v.size());
        for (V3 p : {a, b, c, d}) pc.v.push_back({p, n, joint});
        pc.i.insert(pc.i.end(), {base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                 static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3)});
    }
};

// ---- animation -----------------------------------------------------------------------------
struct Pose {
    // Local rotations, each relative to the parent joint. Turning the chest therefore also carries
    // the head and both arms along.
    Q r[kJoints];
    V3 hips;  // offset of the hips from rest
};
// Character samples `at` at `keys` evenly spaced phases with both ends included, so `keys` has to
// be at least 2. Playback interpolates linearly between the samples.
struct Clip {
    const char* name;
    float seconds;
    int keys;  // a looping clip's last key repeats its first
    std::function<void(float, Pose&)> at;  // phase in [0, 1]
};

// One whole sine per unit of phase, so a clip built from it ends where it began. The shift is a
// fraction of the cycle: 0.25 turns the sine into a cosine.
float Wave(float phase, float shift = 0) { return std::sin(2 * kPi * (phase + shift)); }
// Fast at first and slowing towards the end: 0.5 gives 0.875. The clamp lets a caller pass a phase
// beyond 1 and simply stay at the final value.
float Ease(float x) {
    x = std::fmin(std::fmax(x, 0.0f), 1.0f);
    return 1 - (1 - x) * (1 - x) * (1 - x);
}

// The arms hang a little away from the body in every clip.
void ArmsOut(Pose& p, float l = 0, float r = 0, float fl = -10, float fr = -10) {
    // A hanging arm swings forward for a negative X angle and backward for a positive one. The Z
    // angles have opposite signs because outwards is +X on the left and -X on the right. All four
    // arm joints are overwritten here, so a clip that changes one itself must do it after this
    // call.
    p.r[ArmL] = Rot(l, 0, 8);
    p.r[ArmR] = Rot(r, 0, -8);
    p.r[ForearmL] = Rot(fl);
    p.r[ForearmR] = Rot(fr);
}

std::vector<Clip> Clips() {
    return {
        {"Idle", 2.0f, 17, [](float t, Pose& p) {
             p.r[Chest] = Rot(1.5f * Wave(t));
             // The exact opposite of the chest's turn, so the head stays level while the chest
             // breathes beneath it.
             p.r[Head] = Rot(-1.5f * Wave(t));
             ArmsOut(p, 2 * Wave(t), 2 * Wave(t));
             p.hips = {0, 0.008f * Wave(t), 0};
         }},
        {"Walking", 1.0f, 17, [](float t, Pose& p) {
             float s = Wave(t);
             // At t = 0.25 the left leg is 28 degrees forward and the right one 28 back, while the
             // left arm is 24 back. Arms and legs on the same side thus swing against each other.
             p.r[LegL] = Rot(-28 * s);
             p.r[LegR] = Rot(28 * s);
             // A knee bends one way only, so the negative half of the wave is cut to zero. The
             // bend peaks at t = 0.05, when the leg passes under the body on its way forward and
             // the foot has to clear the ground.
             p.r[ShinL] = Rot(std::fmax(0.0f, 35 * Wave(t, 0.2f)));
             p.r[ShinR] = Rot(std::fmax(0.0f, -35 * Wave(t, 0.2f)));
             ArmsOut(p, 24 * s, -24 * s, -20, -20);
             p.r[Spine] = Rot(3, 6 * s);
             // The absolute value gives two bobs per cycle, one per step. The hips are highest, at
             // +0.01, when the legs pass each other and lowest, at -0.02, when they are spread.
             p.hips = {0, 0.03f * std::fabs(Wave(t, 0.25f)) - 0.02f, 0};
         }},
        {"Running", 0.6f, 17, [](float t, Pose& p) {
             float s = Wave(t);
             p.r[LegL] = Rot(-50 * s);
             p.r[LegR] = Rot(50 * s);
             // Unlike in the walk, the knee never straightens: it moves between 20 and 75 degrees
             // of bend.
             p.r[ShinL] = Rot(20 + 55 * std::fmax(0.0f, Wave(t, 0.15f)));
             p.r[ShinR] = Rot(20 + 55 * std::fmax(0.0f, -Wave(t, 0.15f)));
             ArmsOut(p, 55 * s, -55 * s, -80, -80);
             p.r[Spine] = Rot(14, 10 * s);
             // Takes back 10 of the spine's 14 degrees of lean, so the face points ahead rather
             // than at the ground.
             p.r[Head] = Rot(-10);
             p.hips = {0, 0.07f * std::fabs(Wave(t, 0.25f)) - 0.06f, 0};
         }},
        {"LookAround", 3.0f, 25, [](float t, Pose& p) {
             // The turn is shared between two joints, and the head inherits the chest's part. At
             // the extreme that is 33 degrees in the neck plus 22 in the chest.
             float yaw = 55 * Wave(t);
             p.r[Head] = Rot(-4, yaw * 0.6f);
             p.r[Chest] = Rot(0, yaw * 0.4f);
             ArmsOut(p);
             // A hand shades the eyes while the head turns.
             p.r[ArmR] = Rot(-125, 0, 20);
             // Set after ArmsOut, which would otherwise put the default elbow bend back.
             p.r[ForearmR] = Rot(-110);
             // Two bobs within the clip. The factor must be a whole number for the last key to
             // match the first.
             p.hips = {0, 0.01f * Wave(t * 2), 0};
         }},
        {"Crouch", 0.4f, 9, [](float t, Pose& p) {
             // A one-way movement: the last key is the full crouch, not a return to the start.
             float k = Ease(t);
             p.r[LegL] = Rot(-95 * k, 0, 6 * k);
             p.r[LegR] = Rot(-95 * k, 0, -6 * k);
             p.r[ShinL] = Rot(115 * k);
             p.r[ShinR] = Rot(115 * k);
             p.r[Spine] = Rot(30 * k);
             p.r[Head] = Rot(-20 * k);
             ArmsOut(p, -45 * k, -45 * k, -60 * k, -60 * k);
             // The drop has to fit the leg angles. Fully down, the leg joint is at 0.9 - 0.42 -
             // 0.06 = 0.42, the knee at about 0.46, and the shin, 20 degrees off vertical, brings
             // the sole to about 0.06, close to the ground.
             p.hips = {0, -0.42f * k, -0.05f * k};
         }},
        {"Catched", 1.0f, 13, [](float t, Pose& p) {
             // The fall is over at 35% of the clip. Ease clamps everything after that to 1, so the
             // remaining keys hold the lying pose.
             float k = Ease(t / 0.35f);
             // Knocked back off the feet: the body tips over backwards onto the ground.
             p.r[Hips] = Rot(-82 * k);
             p.r[LegL] = Rot(60 * k, 0, 10 * k);
             p.r[LegR] = Rot(72 * k, 0, -10 * k);
             p.r[ShinL] = Rot(25 * k);
             p.r[ShinR] = Rot(10 * k);
             ArmsOut(p, -150 * k, -135 * k, -20, -20);
             // Adds to what ArmsOut has just set instead of replacing it. Being the right-hand
             // factor, the extra spread applies before the backward swing.
             p.r[ArmL] = p.r[ArmL] * Rot(0, 0, 25 * k);
             p.r[ArmR] = p.r[ArmR] * Rot(0, 0, -25 * k);
             p.r[Head] = Rot(-20 * k);
             p.hips = {0, -0.72f * k, -0.35f * k};
         }},
        {"Cheer", 0.8f, 17, [](float t, Pose& p) {
             // Half a sine over the clip makes a single hop: 0 at the start, 1 in the middle, 0 at
             // the end. Thighs, shins and hips all follow this value, so the legs fold as the body
             // rises.
             float hop = std::fabs(Wave(t * 0.5f));
             // Up and apart: seen raised, a turn about Z spreads them outwards.
             p.r[ArmL] = Rot(-172 + 8 * Wave(t), 0, -38);
             p.r[ArmR] = Rot(-172 - 8 * Wave(t), 0, 38);
             p.r[ForearmL] = Rot(-15);
             p.r[ForearmR] = Rot(-15);
             p.r[LegL] = Rot(-15 * hop);
             p.r[LegR] = Rot(-15 * hop);
             p.r[ShinL] = Rot(30 * hop);
             p.r[ShinR] = Rot(30 * hop);
             p.r[Head] = Rot(-12);
             p.hips = {0, 0.16f * hop, 0};
         }},
    };
}

// ---- writing .glb --------------------------------------------------------------------------
class Glb {
public:
    // Json objects keep their keys sorted, so the text does not depend on the order in which keys
    // are set. The comparison in --check needs that, since it is byte for byte.
    Json doc = {{"asset", {{"version", "2.0"}, {"generator", "hideseek model-gen"}}}};
    // The data of all accessors, one after another. Each buffer view points into it by offset, so
    // nothing may be inserted before existing bytes.
    std::vector<uint8_t> bin;

    // A buffer view of `bytes` (4-byte aligned) and an accessor over it.
    int Accessor(const void* data, size_t bytes, int componentType, const char* type, size_t count, int target,
                 Json extra = Json::object()) {
        // Taken before the data is appended. It is a multiple of 4, because every call pads the
        // buffer up to one after its own bytes.
        size_t offset = bin.size();
        bin.insert(bin.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
        while (bin.size() % 4) bin.push_back(0);
        // The length leaves out the padding: three 16-bit indices take 6 bytes in the view,
        // although the buffer grows by 8.
        Json view = {{"buffer", 0}, {"byteOffset", offset}, {"byteLength", bytes}};
        // Vertex and index data name the kind of buffer they belong in. Zero leaves the field out,
        // as for animation keys and bind matrices, which are not drawn from directly.
        if (target) view["target"] = target;
        // The array need not exist yet: a missing key starts as null, and push_back turns null
        // into an array. The other lists of the document grow the same way.
        doc["bufferViews"].push_back(view);
        Json a = {{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", componentType}, {"count", count}, {"type", type}};
        a.update(extra);
        doc["accessors"].push_back(a);
        return static_cast<int>(doc["accessors"].size()) - 1;
    }
    int Floats(const std::vector<float>& v, const char* type, int comps, int target = 0, bool bounds = false) {
        Json extra = Json::object();
        // glTF demands min and max for vertex positions and for animation times. The first element
        // seeds both, so `v` must not be empty when bounds are asked for.
        if (bounds) {
            std::vector<float> lo(v.begin(), v.begin() + comps), hi = lo;
            for (size_t i = 0; i < v.size(); ++i) {
                size_t c = i % static_cast<size_t>(comps);
                lo[c] = std::fmin(lo[c], v[i]);
                hi[c] = std::fmax(hi[c], v[i]);
            }
            extra = {{"min", lo}, {"max", hi}};
        }
        // The count is in elements, not floats: 88 positions are 264 floats with 3 components
        // each. 5126 is glTF's code for 32-bit floats.
        return Accessor(v.data(), v.size() * 4, 5126, type, v.size() / static_cast<size_t>(comps), target, extra);
    }

    std::string Bytes() {
        // The buffer's length is fixed here, so this call comes last, after every accessor has
        // been added.
        doc["buffers"] = Json::array({{{"byteLength", bin.size()}}});
        std::string json = doc.dump();
        while (json.size() % 4) json += ' ';
        std::string out;
        auto u32 = [&](uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); };
        u32(0x46546C67);  // "glTF"
        u32(2);
        // The total covers the 12-byte file header and an 8-byte header for each of the two
        // chunks. With 1000 bytes of JSON and 400 of data that is 1428. Chunks must end on a
        // multiple of 4: spaces pad the JSON, and the data is already aligned by Accessor.
        u32(static_cast<uint32_t>(12 + 8 + json.size() + 8 + bin.size()));
        u32(static_cast<uint32_t>(json.size()));
        u32(0x4E4F534A);  // "JSON"
        out += json;
        u32(static_cast<uint32_t>(bin.size()));
        u32(0x004E4942);  // "BIN"
        out.append(reinterpret_cast<const char*>(bin.data()), bin.size());
        return out;
    }
};

// Set once by main before anything is emitted. Emit counts mismatches in the variable below, and
// main turns that count into the exit code.
bool gCheck = false;
int gDiffering = 0;

// Writes the file, or with --check compares it with what is there.
void Emit(const std::string& path, const std::string& bytes) {
    if (gCheck) {
        std::ifstream in(path, std::ios::binary);
        // A file that is not there reads as an empty string, so a missing model counts as
        // differing too.
        std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (have != bytes) {
            std::cerr << path << ": not what model-gen makes; run model-gen DATA_DIR\n";
            ++gDiffering;
        }
        // Check mode never writes, and a difference does not stop the run, so one pass reports all
        // of them.
        return;
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A stream that failed to open ignores the write and is caught here as well, for instance when
    // the models folder does not exist, since opening a file does not create folders.
    if (!out) {
        std::cerr << path << ": cannot write\n";
        std::exit(1);
    }
}

struct Material {
    std::string name;
    Colour colour;
};

// A primitive refers to its material by position in this list, so the order of `ms` must match the
// numbers the pieces were built with.
void AddMaterials(Glb& g, const std::vector<Material>& ms) {
    for (const Material& m : ms)
        g.doc["materials"].push_back({{"name", m.name},
                                      {"pbrMetallicRoughness",
                                       {{"baseColorFactor", {m.colour.r, m.colour.g, m.colour.b, 1.0}},
                                        {"metallicFactor", 0.0},
                                        {"roughnessFactor", 1.0}}}});
}

// One mesh of a primitive per piece. Skinned pieces carry their joint; the others none.
int AddMesh(Glb& g, const Mesh& mesh, const std::string& name, bool skinned) {
    Json prims = Json::array();
    for (const Piece& pc : mesh.pieces) {
        std::vector<float> pos, nor, wts;
        std::vector<uint8_t> jts;
        for (const Vertex& v : pc.v) {
            pos.insert(pos.end(), {v.p.x, v.p.y, v.p.z});
            nor.insert(nor.end(), {v.n.x, v.n.y, v.n.z});
            // A vertex follows exactly one joint with full weight, so body parts move rigidly and
            // do not stretch. The number is an index into the skin's joint list, which equals the
            // enum value because Character lists the joints in that order.
            jts.insert(jts.end(), {static_cast<uint8_t>(v.joint), 0, 0, 0});
            wts.insert(wts.end(), {1, 0, 0, 0});
        }
        // The braces are evaluated left to right, so positions always come before normals in the
        // buffer and the output stays repeatable.
        Json attrs = {{"POSITION", g.Floats(pos, "VEC3", 3, 34962, true)}, {"NORMAL", g.Floats(nor, "VEC3", 3, 34962)}};
        if (skinned) {
            attrs["JOINTS_0"] = g.Accessor(jts.data(), jts.size(), 5121, "VEC4", pc.v.size(), 34962);
            attrs["WEIGHTS_0"] = g.Floats(wts, "VEC4", 4, 34962);
        }
        // 5123 is glTF's code for unsigned 16-bit integers, matching the type of the piece's
        // indices at 2 bytes each.
        int idx = g.Accessor(pc.i.data(), pc.i.size() * 2, 5123, "SCALAR", pc.i.size(), 34963);
        prims.push_back({{"attributes", attrs}, {"indices", idx}, {"material", pc.material}});
    }
    g.doc["meshes"].push_back({{"name", name}, {"primitives", prims}});
    return static_cast<int>(g.doc["meshes"].size()) - 1;
}

// What the runner wears on its head; the cap is its own, the others are looks a player buys.
enum class Headwear { Cap, TopHat, Crown, Beanie, PartyHat };

// main fills this by position, so a new field belongs at the end with a default, or every call
// there has to change.
struct CharacterLook {
    std::string name;
    Colour shirt, trousers, skin, hat, shoes;
    bool blindfold;  // the seeker's; the runner wears a cap
    // Written to the root node only; the mesh and the joints keep their unscaled measures.
    float scale;
    Headwear headwear = Headwear::Cap;
    Colour trim{};   // the band, the bobble or the jewels of a bought hat
};

// A bought hat on the head whose joint rests at `head`: big enough to read at a phone's size.
void Headgear(Mesh& m, Headwear kind, V3 head, int hat, int trim) {
    // The head ball tops out at 0.34 above the joint, so hats starting here sink 0.04 into it and
    // show no gap. The boxes below are centred on x and z of 0, which holds because the head rests
    // straight above the hips.
    float top = head.y + 0.3f;  // just under the crown of the head
    switch (kind) {
    case Headwear::TopHat:
        m.Box({-0.26f, top, -0.26f}, {0.26f, top + 0.035f, 0.26f}, Head, hat);  // the brim
        // Starts 0.005 below the top of the brim, so the two overlap rather than just touch.
        m.Box({-0.16f, top + 0.03f, -0.16f}, {0.16f, top + 0.1f, 0.16f}, Head, trim);  // the band
        m.Box({-0.16f, top + 0.1f, -0.16f}, {0.16f, top + 0.36f, 0.16f}, Head, hat, 1.06f);
        break;
    case Headwear::Crown:
        // The taper brings the rim out to 0.17 * 1.12, about 0.19. That is where the spikes,
        // centred at 0.13 with radius 0.06, have their outer edge, so they stand flush with it.
        m.Box({-0.17f, top - 0.02f, -0.17f}, {0.17f, top + 0.12f, 0.17f}, Head, hat, 1.12f);
        for (float x : {-0.13f, 0.13f})
            for (float z : {-0.13f, 0.13f}) m.Cone({x, top + 0.12f, z}, 0.06f, 0.15f, Head, hat, 6);
        m.Ball({0, top + 0.06f, 0.19f}, {0.045f, 0.045f, 0.03f}, Head, trim, 6, 4);  // a jewel in front
        break;
    case Headwear::Beanie:
        // A half ball, open below. The turn-up reaches from 0.17 to 0.24 above the joint and so
        // hides the dome's rim at 0.2.
        m.Ball({head.x, head.y + 0.2f, head.z}, {0.195f, 0.2f, 0.195f}, Head, hat, 10, 4, kPi / 2);
        m.Box({-0.2f, head.y + 0.17f, -0.2f}, {0.2f, head.y + 0.24f, 0.2f}, Head, trim);  // the turn-up
        m.Ball({head.x, head.y + 0.43f, head.z}, {0.08f, 0.08f, 0.08f}, Head, trim, 8, 5);
        break;
    case Headwear::PartyHat:
        m.Cone({head.x, top - 0.02f, head.z}, 0.15f, 0.46f, Head, hat);
        // The cone's tip is at top + 0.44, so this ball encloses it.
        m.Ball({head.x, top + 0.45f, head.z}, {0.07f, 0.07f, 0.07f}, Head, trim, 8, 5);
        break;
    // The cap is modelled in Character, which does not call this function for it.
    case Headwear::Cap: break;
    }
}

void Character(const CharacterLook& look, const std::string& path) {
    Glb g;
    // The shirt comes first: it is the character's body colour.
    enum { Shirt, Trousers, Skin, Hat, Shoes, Trim };
    std::vector<Material> materials = {{"Shirt", look.shirt}, {"Trousers", look.trousers}, {"Skin", look.skin}, {"Hat", look.hat}, {"Shoes", look.shoes}};
    // Only a bought hat uses the sixth material. Added last, it leaves the numbers of the other
    // five unchanged.
    if (look.headwear != Headwear::Cap) materials.push_back({"Trim", look.trim});
    AddMaterials(g, materials);

    Mesh m;
    V3 hips = RestWorld(Hips), chest = RestWorld(Chest), head = RestWorld(Head);
    m.Box({-0.19f, hips.y - 0.1f, -0.12f}, {0.19f, hips.y + 0.12f, 0.12f}, Hips, Trousers);
    // Starts at 1.0 while the hip box ends at 1.02. The overlap keeps the waist closed when the
    // spine bends.
    m.Box({-0.2f, hips.y + 0.1f, -0.13f}, {0.2f, chest.y + 0.2f, 0.13f}, Chest, Shirt, 1.12f);
    m.Ball({head.x, head.y + 0.16f, head.z + 0.01f}, {0.17f, 0.18f, 0.17f}, Head, Skin);
    m.Ball({head.x, head.y + 0.16f, head.z + 0.17f}, {0.035f, 0.035f, 0.04f}, Head, Skin, 6, 4);  // nose
    // The blindfold wins over `headwear`: a look with one gets the cloth and a pointed hat, both
    // in the hat colour, whatever else is set.
    if (look.blindfold) {
        m.Box({-0.175f, head.y + 0.15f, -0.17f}, {0.175f, head.y + 0.22f, 0.18f}, Head, Hat);
        m.Cone({head.x, head.y + 0.28f, head.z}, 0.2f, 0.34f, Head, Hat);
    } else if (look.headwear == Headwear::Cap) {
        m.Ball({head.x, head.y + 0.2f, head.z}, {0.185f, 0.16f, 0.185f}, Head, Hat, 10, 3, kPi / 2);
        m.Box({-0.13f, head.y + 0.2f, 0.05f}, {0.13f, head.y + 0.23f, 0.3f}, Head, Hat);  // the peak
    } else {
        Headgear(m, look.headwear, head, Hat, Trim);
    }
    for (int side : {0, 1}) {
        int arm = side ? ArmR : ArmL, fore = side ? ForearmR : ForearmL, leg = side ? LegR : LegL, shin = side ? ShinR : ShinL;
        // The rest positions give the limbs their lengths. An upper arm spans from the elbow joint
        // to just above the shoulder, so moving a joint in kSkeleton reshapes the limb with it.
        V3 a = RestWorld(arm), f = RestWorld(fore), l = RestWorld(leg), s = RestWorld(shin);
        m.Box({a.x - 0.06f, f.y, -0.06f}, {a.x + 0.06f, a.y + 0.04f, 0.06f}, arm, Shirt, 1.1f);
        m.Box({f.x - 0.05f, f.y - 0.24f, -0.05f}, {f.x + 0.05f, f.y, 0.05f}, fore, Skin);
        m.Box({f.x - 0.055f, f.y - 0.33f, -0.05f}, {f.x + 0.055f, f.y - 0.23f, 0.06f}, fore, Skin);  // hand
        m.Box({l.x - 0.085f, s.y, -0.085f}, {l.x + 0.085f, l.y + 0.04f, 0.085f}, leg, Trousers, 1.1f);
        m.Box({s.x - 0.07f, 0.07f, -0.07f}, {s.x + 0.07f, s.y, 0.07f}, shin, Trousers);
        // Measured from the ground, not from the joint: the soles lie at height 0 in the rest
        // pose. There is no foot joint, so the shoe moves with the shin. It reaches further along
        // +Z, the way the character faces.
        m.Box({s.x - 0.075f, 0.0f, -0.09f}, {s.x + 0.075f, 0.09f, 0.15f}, shin, Shoes);
    }
    int mesh = AddMesh(g, m, look.name, true);

    // Nodes: 0 the root (the character's own scale), 1 the skinned mesh, 2.. the joints.
    Json nodes = Json::array();
    // Node 2 is Hips, the only joint without a parent, so the root's scale reaches the whole
    // skeleton through it.
    nodes.push_back({{"name", look.name}, {"children", {2}}, {"scale", {look.scale, look.scale, look.scale}}});
    // A sibling of the root, not its child. The joints alone place a skinned mesh, so the scale
    // arrives through them.
    nodes.push_back({{"name", look.name + " Mesh"}, {"mesh", mesh}, {"skin", 0}});
    for (int j = 0; j < kJoints; ++j) {
        Json n = {{"name", kSkeleton[j].name}, {"translation", {kSkeleton[j].at.x, kSkeleton[j].at.y, kSkeleton[j].at.z}}};
        Json children = Json::array();
        for (int c = 0; c < kJoints; ++c)
            if (kSkeleton[c].parent == j) children.push_back(2 + c);
        // glTF does not allow an empty list of children, so end joints such as Head go without the
        // key.
        if (!children.empty()) n["children"] = children;
        nodes.push_back(n);
    }
    g.doc["nodes"] = nodes;
    g.doc["scenes"] = Json::array({{{"nodes", {0, 1}}}});
    g.doc["scene"] = 0;

    // Inverse bind matrices: the joints' rest places below the root, undone; the root's scale
    // stays, so the mesh is drawn at the character's size.
    std::vector<float> ibm;
    for (int j = 0; j < kJoints; ++j) {
        V3 p = RestWorld(j);
        // A column-major matrix, so the last four numbers are the translation. Head gets (0,
        // -1.52, 0), which moves its vertices to the joint's origin before the pose is applied.
        ibm.insert(ibm.end(), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p.x, -p.y, -p.z, 1});
    }
    Json joints = Json::array();
    for (int j = 0; j < kJoints; ++j) joints.push_back(2 + j);
    g.doc["skins"] = Json::array({{{"joints", joints}, {"skeleton", 0}, {"inverseBindMatrices", g.Floats(ibm, "MAT4", 16)}}});

    for (const Clip& c : Clips()) {
        std::vector<float> times;
        std::vector<Pose> poses;
        for (int k = 0; k < c.keys; ++k) {
            float phase = static_cast<float>(k) / static_cast<float>(c.keys - 1);
            times.push_back(phase * c.seconds);
            // A fresh identity pose for every key, so nothing carries over from the previous
            // sample.
            Pose p;
            c.at(phase, p);
            poses.push_back(p);
        }
        // One time track, shared by every channel of the clip. Each channel must therefore supply
        // exactly one value per key.
        int input = g.Floats(times, "SCALAR", 1, 0, true);
        Json samplers = Json::array(), channels = Json::array();
        auto channel = [&](int node, const char* path, const std::vector<float>& values, const char* type, int comps) {
            samplers.push_back({{"input", input}, {"output", g.Floats(values, type, comps)}, {"interpolation", "LINEAR"}});
            channels.push_back({{"sampler", samplers.size() - 1}, {"target", {{"node", node}, {"path", path}}}});
        };
        for (int j = 0; j < kJoints; ++j) {
            std::vector<float> rot;
            bool moves = false;
            for (const Pose& p : poses) {
                rot.insert(rot.end(), {p.r[j].x, p.r[j].y, p.r[j].z, p.r[j].w});
                // An unturned quaternion has w = 1, so w alone tells whether a joint moves. The
                // threshold ignores turns below roughly 0.16 degrees. A joint that never passes it
                // gets no channel and keeps its node's rest rotation.
                moves = moves || std::fabs(p.r[j].w - 1) > 1e-6f;
            }
            if (moves) channel(2 + j, "rotation", rot, "VEC4", 4);
        }
        std::vector<float> at;
        for (const Pose& p : poses) {
            // An animated translation replaces the node's own instead of adding to it, so the rest
            // offset goes in here. At the top of Cheer's hop the hips are at 0.9 + 0.16 = 1.06. No
            // other joint is ever moved, only turned.
            V3 t = kSkeleton[Hips].at + p.hips;
            at.insert(at.end(), {t.x, t.y, t.z});
        }
        channel(2 + Hips, "translation", at, "VEC3", 3);
        g.doc["animations"].push_back({{"name", c.name}, {"samplers", samplers}, {"channels", channels}});
    }
    Emit(path, g.Bytes());
}

// ---- props ---------------------------------------------------------------------------------
// A shape of a prop as a template would place it, in this engine's space (Euler degrees).
struct Shape {
    hs::MeshKind mesh;
    // Also the name of the file under assets/materials that ReadColour opens.
    const char* material;
    hs::Vec3 position, euler, scale;
};
// The kind serves as the mesh and node name and, through FileName, as the name of the output file.
struct PropDef {
    const char* kind;
    std::vector<Shape> shapes;
};

const std::vector<PropDef>& Props() {
    static const std::vector<PropDef> props = {
        {"Barrel", {{hs::MeshKind::Cylinder, "orange", {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.75f, 0.6f, 0.75f}},
                   {hs::MeshKind::Cylinder, "dark", {0.0f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.78f, 0.05f, 0.78f}}}},
        {"Bench", {{hs::MeshKind::Box, "wood", {0.0f, 0.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.6f, 0.1f, 0.5f}},
                   {hs::MeshKind::Box, "wood", {0.0f, 0.8f, 0.22f}, {0.0f, 0.0f, 0.0f}, {1.6f, 0.5f, 0.08f}},
                   {hs::MeshKind::Box, "dark", {-0.7f, 0.22f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.08f, 0.45f, 0.45f}},
                   {hs::MeshKind::Box, "dark", {0.7f, 0.22f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.08f, 0.45f, 0.45f}}}},
        {"Buoy", {{hs::MeshKind::Sphere, "red", {0.0f, 0.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.9f, 0.9f, 0.9f}},
                   {hs::MeshKind::Cylinder, "white", {0.0f, 0.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.92f, 0.16f, 0.92f}},
                   {hs::MeshKind::Cylinder, "metal", {0.0f, 1.25f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.12f, 0.8f, 0.12f}},
                   {hs::MeshKind::Sphere, "yellow", {0.0f, 1.75f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.26f, 0.26f, 0.26f}}}},
        {"Bush", {{hs::MeshKind::Sphere, "leaf", {0.0f, 0.55f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.3f, 1.1f, 1.3f}},
                   {hs::MeshKind::Sphere, "leafDark", {0.45f, 0.4f, 0.2f}, {0.0f, 0.0f, 0.0f}, {0.8f, 0.7f, 0.8f}}}},
        {"Crate", {{hs::MeshKind::Box, "wood", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
                   {hs::MeshKind::Box, "trunk", {0.0f, 0.5f, -0.51f}, {0.0f, 0.0f, 0.0f}, {0.9f, 0.15f, 0.02f}}}},
        {"Hydrant", {{hs::MeshKind::Cylinder, "red", {0.0f, 0.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.45f, 0.45f, 0.45f}},
                   {hs::MeshKind::Sphere, "red", {0.0f, 0.92f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.45f, 0.35f, 0.45f}},
                   {hs::MeshKind::Cylinder, "metal", {0.28f, 0.55f, 0.0f}, {0.0f, 0.0f, 90.0f}, {0.15f, 0.12f, 0.15f}}}},
        {"Lamp Post", {{hs::MeshKind::Cylinder, "dark", {0.0f, 1.1f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.14f, 1.1f, 0.14f}},
                   {hs::MeshKind::Sphere, "yellow", {0.0f, 2.3f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.4f, 0.4f, 0.4f}},
                   {hs::MeshKind::Cylinder, "dark", {0.0f, 0.05f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.4f, 0.05f, 0.4f}}}},
        {"Mailbox", {{hs::MeshKind::Box, "wood", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.15f, 1.0f, 0.15f}},
                   {hs::MeshKind::Box, "blue", {0.0f, 1.15f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.7f}},
                   {hs::MeshKind::Box, "red", {0.28f, 1.3f, 0.1f}, {0.0f, 0.0f, 0.0f}, {0.04f, 0.25f, 0.08f}}}},
        {"Pine", {{hs::MeshKind::Cylinder, "trunk", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.5f, 0.3f}},
                   {hs::MeshKind::Cone, "leafDark", {0.0f, 1.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.8f, 1.6f, 1.8f}},
                   {hs::MeshKind::Cone, "leaf", {0.0f, 2.6f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.2f, 1.2f, 1.2f}}}},
        {"Rock", {{hs::MeshKind::Sphere, "rock", {0.0f, 0.4f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.3f, 0.8f, 1.1f}},
                   {hs::MeshKind::Sphere, "rock", {0.6f, 0.2f, 0.3f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.4f, 0.5f}}}},
        {"Snowman", {{hs::MeshKind::Sphere, "white", {0.0f, 0.45f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.9f, 0.9f, 0.9f}},
                   {hs::MeshKind::Sphere, "white", {0.0f, 1.15f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.65f, 0.65f, 0.65f}},
                   {hs::MeshKind::Sphere, "white", {0.0f, 1.68f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.45f, 0.45f, 0.45f}},
                   {hs::MeshKind::Cone, "orange", {0.0f, 1.68f, 0.28f}, {90.0f, 0.0f, 0.0f}, {0.08f, 0.08f, 0.22f}},
                   {hs::MeshKind::Cylinder, "dark", {0.0f, 1.95f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.34f, 0.22f, 0.34f}},
                   {hs::MeshKind::Cylinder, "dark", {0.0f, 1.85f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.03f, 0.5f}}}},
        {"Traffic Cone", {{hs::MeshKind::Cone, "orange", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.6f, 1.0f, 0.6f}},
                   {hs::MeshKind::Cylinder, "white", {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.42f, 0.06f, 0.42f}},
                   {hs::MeshKind::Box, "orange", {0.0f, 0.03f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.8f, 0.06f, 0.8f}}}},
        {"Trash Can", {{hs::MeshKind::Cylinder, "green", {0.0f, 0.55f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.7f, 0.55f, 0.7f}},
                   {hs::MeshKind::Cylinder, "dark", {0.0f, 1.12f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.78f, 0.04f, 0.78f}}}},
        {"Tree", {{hs::MeshKind::Cylinder, "trunk", {0.0f, 0.8f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.35f, 0.8f, 0.35f}},
                   {hs::MeshKind::Sphere, "leaf", {0.0f, 2.2f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.9f, 1.7f, 1.9f}},
                   {hs::MeshKind::Sphere, "leafDark", {0.3f, 2.9f, 0.2f}, {0.0f, 0.0f, 0.0f}, {1.0f, 0.9f, 1.0f}}}},
    };
    return props;
}

Colour ReadColour(const std::string& dataDir, const std::string& material);

std::string FileName(const std::string& kind) {
    std::string s;
    // "Lamp Post" becomes "lamp_post". The cast to unsigned char is needed because tolower is
    // undefined for negative values.
    for (char c : kind) s += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One mesh of one primitive per shape, the shapes' placements baked into the vertices, so the
// model is drawn as the template's shapes were: the same triangles lit the same way. Written
// mirrored into glTF's right-handed space (which the loader undoes), winding turned with it.
void Prop(const PropDef& def, const std::string& dataDir, const std::string& path) {
    Glb g;
    std::vector<std::string> materials;
    Json prims = Json::array();
    for (const Shape& s : def.shapes) {
        auto m = std::find(materials.begin(), materials.end(), s.material);
        // Worked out before the list grows. For a new name, find returns the end, whose distance
        // is the very index the name is about to take. Bench yields 0, 0, 1, 1 for wood, wood,
        // dark, dark.
        int material = static_cast<int>(m - materials.begin());
        if (m == materials.end()) materials.push_back(s.material);
        hs::Mat4 place = hs::Mat4::TRS(s.position, hs::Quat::Euler(s.euler), s.scale);
        // Normals need the inverse transpose. Under an uneven scale such as (0.75, 0.6, 0.75) the
        // plain matrix would tilt them off the surface. It requires that no scale component is
        // zero.
        hs::Mat4 normals = place.Inverse().Transposed();
        const hs::Mesh& mesh = hs::Mesh::Primitive(s.mesh);
        std::vector<float> pos, nor;
        for (const hs::MeshVertex& v : mesh.vertices) {
            hs::Vec3 p = place.TransformPoint(v.position), n = normals.TransformDirection(v.normal).Normalized();
            // Negating x mirrors the shape into the other handedness. The normals below are
            // mirrored the same way.
            pos.insert(pos.end(), {-p.x, p.y, p.z});
            nor.insert(nor.end(), {-n.x, n.y, n.z});
        }
        std::vector<uint16_t> idx;
        // Mirroring reverses the winding, so the second and third corners are swapped to keep the
        // outside visible: 4, 5, 6 is written as 4, 6, 5.
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
            for (size_t k : {0, 2, 1}) idx.push_back(static_cast<uint16_t>(mesh.indices[i + k]));
        Json attrs = {{"POSITION", g.Floats(pos, "VEC3", 3, 34962, true)}, {"NORMAL", g.Floats(nor, "VEC3", 3, 34962)}};
        int indices = g.Accessor(idx.data(), idx.size() * 2, 5123, "SCALAR", idx.size(), 34963);
        prims.push_back({{"attributes", attrs}, {"indices", indices}, {"material", material}});
    }
    std::vector<Material> ms;
    // Same order as `materials`, because the primitives above already hold positions in that list.
    for (const std::string& m : materials) ms.push_back({m, ReadColour(dataDir, m)});
    AddMaterials(g, ms);
    g.doc["meshes"] = Json::array({{{"name", def.kind}, {"primitives", prims}}});
    g.doc["nodes"] = Json::array({{{"name", def.kind}, {"mesh", 0}}});
    g.doc["scenes"] = Json::array({{{"nodes", {0}}}});
    g.doc["scene"] = 0;
    Emit(path, g.Bytes());
}

Colour ReadColour(const std::string& dataDir, const std::string& material) {
    std::string path = dataDir + "/assets/materials/" + material + ".json";
    std::ifstream in(path);
    // Parsing without exceptions turns an unreadable file and broken JSON alike into a discarded
    // value, so the single check below covers both.
    Json j = Json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("color") || !j["color"].is_array() || j["color"].size() < 3) {
        std::cerr << path << ": no colour to read\n";
        std::exit(1);
    }
    // Only the first three numbers are used. A fourth is ignored, and AddMaterials writes an alpha
    // of 1.
    return {j["color"][0].get<float>(), j["color"][1].get<float>(), j["color"][2].get<float>()};
}

} // namespace

int main(int argc, char** argv) {
    // True only for exactly two arguments with the second being --check. Any other second argument
    // falls through to the usage message and exit code 2, which keeps it apart from the 1 for
    // differing models.
    gCheck = argc == 3 && std::string(argv[2]) == "--check";
    if (argc != 2 && !gCheck) {
        std::cerr << "usage: model-gen DATA_DIR [--check]\n";
        return 2;
    }
    std::string data = argv[1], out = data + "/assets/models/";
    auto c = [&](const char* m) { return ReadColour(data, m); };
    // The runner's tracksuit is its body colour in a darker shade, so the whole figure reads as
    // the runner's colour at a glance.
    Colour suit = c("runner"), trousers{suit.r * 0.72f, suit.g * 0.72f, suit.b * 0.72f}, shoes{0.95f, 0.95f, 0.95f};
    Character({"Runner", suit, trousers, c("skin"), c("yellow"), shoes, false, 1.0f}, out + "runner.glb");
    // With the blindfold set, the fourth colour paints the cloth and the pointed hat instead of a
    // cap.
    Character({"Seeker", c("seeker"), c("dark"), c("skin"), c("dark"), c("dark"), true, 1.08f}, out + "seeker.glb");
    // The looks a player buys in the wardrobe: the runner in another colour, or with a hat.
    auto darker = [](Colour k) { return Colour{k.r * 0.72f, k.g * 0.72f, k.b * 0.72f}; };
    for (const char* colour : {"green", "purple", "orange", "white"}) {
        Colour shirt = c(colour);
        // Every look keeps the node name "Runner", the same skeleton and the same clips; only
        // colours, headwear and the file name differ.
        Character({"Runner", shirt, darker(shirt), c("skin"), c("yellow"), shoes, false, 1.0f},
                  out + "runner_" + colour + ".glb");
    }
    // The last two fields are material names, looked up when the look is built.
    struct Hat {
        const char* file;
        Headwear kind;
        const char *hat, *trim;
    };
    for (const Hat& h : {Hat{"top_hat", Headwear::TopHat, "dark", "red"}, Hat{"crown", Headwear::Crown, "yellow", "red"},
                         Hat{"beanie", Headwear::Beanie, "red", "white"}, Hat{"party_hat", Headwear::PartyHat, "purple", "yellow"}})
        Character({"Runner", suit, trousers, c("skin"), c(h.hat), shoes, false, 1.0f, h.kind, c(h.trim)}, out + "runner_" + h.file + ".glb");
    for (const PropDef& p : Props()) Prop(p, data, out + FileName(p.kind) + ".glb");
    if (gCheck) return gDiffering ? 1 : 0;
    // The 8 is written out by hand: four colours plus four hats from the loops above. Adding a
    // look means changing it here too, while the number of props follows the table.
    std::cout << "model-gen: wrote runner.glb, seeker.glb, 8 looks of the runner and " << Props().size() << " props in " << out << "\n";
    return 0;
}

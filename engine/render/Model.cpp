/*
 * Turns the bytes of a .glb or .gltf file into the engine's flat model data and later poses that
 * data for drawing. LoadBytes lets tinygltf parse the file, with ReadImage as its picture decoder,
 * and a Builder then fills the Model: nodes first, because skins, meshes and clips look them up,
 * materials before meshes, and bounds last. A problem found by Reader or Builder throws Bad, which
 * LoadBytes turns into one error line and an empty model. Geometry, poses and keys are mirrored
 * along X on the way in. For drawing, RestPose fills a pose, Sample blends clips over it, and
 * Palette makes the joint matrices from it.
 */
#include "engine/render/Model.h"

#include <tiny_gltf.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>

#include "engine/data/DataLimits.h"
#include "engine/data/Reflect.h"

namespace hs {

namespace {

namespace fs = std::filesystem;

// What one model may hold: far past a game's characters and props, short of what would cost
// real memory or time on a phone.
constexpr size_t kMostVertices = 1u << 20;
// 3 << 20 is 3,145,728 indices, or 1,048,576 triangles. Reader applies the same number to the
// element count of every accessor it opens, so lowering it also limits vertex attributes and
// animation keys.
constexpr size_t kMostIndices = 3u << 20;
constexpr size_t kMostNodes = 4096;
constexpr size_t kMostClips = 256;
// Counted per animation channel, not per clip or per model.
constexpr size_t kMostKeys = 1u << 16;

// A problem with the file's content; caught in LoadBytes and turned into its one line.
struct Bad {
    // Holds the bare message; LoadBytes passes it through ProblemLine before handing it out.
    std::string what;
};

// Throwing lets checks deep inside Reader and Builder give up without passing a status back. Being
// noreturn, it also lets the code after a check rely on the checked condition.
[[noreturn]] void Fail(std::string what) { throw Bad{std::move(what)}; }

// Images are decoded here rather than by the library so that a small file claiming a huge
// picture is refused before any pixel is decoded.
bool ReadImage(tinygltf::Image* image, const int index, std::string* err, std::string*, int, int,
               const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, n = 0;
    // This reads only the picture's header, so the size is known before memory is spent on pixels.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &n)) {
        if (err) *err = "image " + std::to_string(index) + " is not a readable PNG or JPEG";
        return false;
    }
    if (w > limits::kImageSide || h > limits::kImageSide) {
        if (err) *err = "image " + std::to_string(index) + " has " + std::to_string(w) + "x" + std::to_string(h) +
                        " pixels, more than the " + std::to_string(limits::kImageSide) + " a side may have";
        return false;
    }
    // Images are stored top row first; texture coordinates here start at the bottom.
    stbi_set_flip_vertically_on_load(1);
    // The last argument asks for four channels whatever the file holds. n still reports the file's
    // own count, which is why component is set to 4 below and not to n.
    uint8_t* px = stbi_load_from_memory(bytes, size, &w, &h, &n, 4);
    if (!px) {
        if (err) *err = "image " + std::to_string(index) + " cannot be decoded";
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // The cast comes first so that the product is worked out in size_t and not in int.
    // Builder::Images later accepts a picture only when its byte count is exactly width * height *
    // 4, which this line provides.
    image->image.assign(px, px + static_cast<size_t>(w) * h * 4);
    stbi_image_free(px);
    return true;
}

// The first line of the library's message, without its "Error: " style prefixes' noise.
std::string FirstLine(const std::string& text) {
    // Without a newline, find gives npos and the whole text is kept. "Bad header.\r\nMore" becomes
    // "Bad header": the cut leaves "Bad header.\r", then the loop drops the carriage return and
    // the full stop.
    std::string s = text.substr(0, text.find('\n'));
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
    return s.empty() ? "not a glTF file" : s;
}

// A neighbouring file a .gltf names must be a plain name in its own folder (or below it).
void CheckUris(const std::string& text, const std::string& dir) {
    nlohmann::json doc;
    std::vector<std::string> unused;
    if (!ParseJsonText("model", text, doc, unused) || !doc.is_object()) return;  // the library says what is wrong
    // These are the two top-level lists whose entries may name a file through "uri". Entries of an
    // unexpected shape are passed over here and left to the library's own checks.
    for (const char* list : {"buffers", "images"}) {
        auto it = doc.find(list);
        if (it == doc.end() || !it->is_array()) continue;
        for (size_t i = 0; i < it->size(); ++i) {
            const auto& e = (*it)[i];
            if (!e.is_object() || !e.contains("uri") || !e["uri"].is_string()) continue;
            std::string uri = e["uri"].get<std::string>();
            // A data URI carries its bytes inside the JSON, so there is no file to look for.
            if (uri.rfind("data:", 0) == 0) continue;
            std::string where = std::string(list) + "[" + std::to_string(i) + "]";
            fs::path p(uri);
            // A percent sign is refused outright because an escape can spell what the check on
            // path parts would not see: "%2e%2e/a.bin" has no part equal to "..", yet decodes to
            // one. Backslashes are refused because they separate folders on some platforms only.
            bool outside = p.is_absolute() || uri.find('\\') != std::string::npos || uri.find("%") != std::string::npos;
            // Parts are compared whole, so "../a.bin" and "tex/../../a.bin" are refused while a
            // name such as "a..b.bin" passes.
            for (const auto& part : p) outside = outside || part == "..";
            if (outside) Fail(where + " names \"" + EchoText(uri) + "\", outside the model's folder");
            std::error_code ec;
            fs::path full = fs::path(dir) / p;
            if (!fs::is_regular_file(full, ec)) Fail(where + " names \"" + EchoText(uri) + "\", which is no file");
            // On failure this overload of file_size returns the largest possible value instead of
            // throwing, so a file whose size cannot be read is refused as too large.
            if (fs::file_size(full, ec) > limits::kMediaFileBytes)
                Fail(where + " names \"" + EchoText(uri) + "\", larger than " + std::to_string(limits::kMediaFileBytes) + " bytes");
        }
    }
}

// glTF is right-handed; this engine is left-handed with the same up and forward, so a model's
// right (glTF's -X) becomes +X.
Vec3 FlipX(Vec3 v) { return {-v.x, v.y, v.z}; }
// Mirroring reverses the sense of a turn about Y or Z and keeps that of a turn about X. A quarter
// turn about Y, (0, 0.707, 0, 0.707), becomes (0, -0.707, 0, 0.707). Normalizing also absorbs
// small errors in the file's numbers.
Quat FlipX(Quat q) { return Quat{q.x, -q.y, -q.z, q.w}.Normalized(); }
// Equals S * m * S with S = diag(-1, 1, 1, 1): mirror into glTF space, apply m, mirror back. The
// first row and first column change sign, except their shared corner, which would be negated
// twice. Applying it to node transforms and inverse bind matrices alike keeps their products
// consistent.
Mat4 FlipX(const Mat4& m) {
    Mat4 r = m;
    for (int i = 1; i < 4; ++i) {
        r.At(0, i) = -r.At(0, i);
        r.At(i, 0) = -r.At(i, 0);
    }
    return r;
}

// Reads accessors with every offset checked against its buffer.
class Reader {
public:
    // Keeps a reference, so the tinygltf model has to outlive the reader.
    explicit Reader(const tinygltf::Model& m) : m_(m) {}

    // `count` elements of `comps` numbers each, converted to float (normalised integers to
    // [0, 1] or [-1, 1]).
    std::vector<float> Floats(int index, int type, const char* what) const {
        // Accessor checks the index and caps the count before anything is allocated; Each checks
        // the byte ranges before the lambda sees a pointer.
        const tinygltf::Accessor& a = Accessor(index, what);
        if (a.type != type) Fail(std::string(what) + ": accessor " + std::to_string(index) + " has the wrong element type");
        size_t comps = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
        std::vector<float> out(a.count * comps);
        // The lambda gets a pointer to one component. Wider types are copied out with memcpy
        // because an offset or stride from the file need not be aligned for them.
        Each(a, index, what, comps, [&](size_t i, size_t c, const uint8_t* p) {
            float v = 0;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p, 4); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = a.normalized ? p[0] / 255.0f : p[0]; break;
            // Signed integers have one more negative step than positive ones: -128 / 127 is about
            // -1.008, so the result is clamped to -1.
            case TINYGLTF_COMPONENT_TYPE_BYTE: v = a.normalized ? std::max(static_cast<int8_t>(p[0]) / 127.0f, -1.0f) : static_cast<int8_t>(p[0]); break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t u; std::memcpy(&u, p, 2); v = a.normalized ? u / 65535.0f : u; break; }
            case TINYGLTF_COMPONENT_TYPE_SHORT: { int16_t s; std::memcpy(&s, p, 2); v = a.normalized ? std::max(s / 32767.0f, -1.0f) : s; break; }
            default: Fail(std::string(what) + ": accessor " + std::to_string(index) + " has a component type not read here");
            }
            // Refusing infinities and NaN here spares later code from them: a NaN would defeat the
            // comparisons in Bounds and in the check on the order of key times.
            if (!std::isfinite(v)) Fail(std::string(what) + ": accessor " + std::to_string(index) + " holds a number that is not finite");
            out[i * comps + c] = v;
        });
        return out;
    }
    // Unsigned integers (indices, joints).
    std::vector<uint32_t> Uints(int index, const char* what) const {
        // Neither the element type nor the values are checked here. Meshes compares the joint
        // count with four per vertex, and checks each index and each weighted joint against its
        // range.
        const tinygltf::Accessor& a = Accessor(index, what);
        size_t comps = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
        std::vector<uint32_t> out(a.count * comps);
        Each(a, index, what, comps, [&](size_t i, size_t c, const uint8_t* p) {
            uint32_t v = 0;
            switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = p[0]; break;
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { uint16_t u; std::memcpy(&u, p, 2); v = u; break; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&v, p, 4); break;
            default: Fail(std::string(what) + ": accessor " + std::to_string(index) + " is not of unsigned integers");
            }
            out[i * comps + c] = v;
        });
        return out;
    }
    size_t Count(int index, const char* what) const { return Accessor(index, what).count; }

private:
    const tinygltf::Accessor& Accessor(int index, const char* what) const {
        if (index < 0 || static_cast<size_t>(index) >= m_.accessors.size())
            Fail(std::string(what) + " names accessor " + std::to_string(index) + ", which does not exist");
        const tinygltf::Accessor& a = m_.accessors[static_cast<size_t>(index)];
        // A sparse accessor replaces some elements of its base data, so reading only the buffer
        // view would give wrong values without any sign of it.
        if (a.sparse.isSparse) Fail(std::string(what) + ": accessor " + std::to_string(index) + " is sparse, which is not read here");
        if (a.count > kMostIndices) Fail(std::string(what) + ": accessor " + std::to_string(index) + " has more elements than a model may have");
        return a;
    }
    template <class F>
    void Each(const tinygltf::Accessor& a, int index, const char* what, size_t comps, F&& f) const {
        // Calls f(element, component, pointer) for each number, element by element. All range
        // checks run before the first call, so f may read a full component at its pointer.
        std::string name = std::string(what) + ": accessor " + std::to_string(index);
        int compBytes = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (compBytes <= 0 || comps == 0) Fail(name + " has an unknown component or element type");
        if (a.bufferView < 0 || static_cast<size_t>(a.bufferView) >= m_.bufferViews.size())
            Fail(name + " has no buffer view");
        const tinygltf::BufferView& v = m_.bufferViews[static_cast<size_t>(a.bufferView)];
        if (v.buffer < 0 || static_cast<size_t>(v.buffer) >= m_.buffers.size()) Fail(name + ": its buffer view has no buffer");
        const std::vector<unsigned char>& data = m_.buffers[static_cast<size_t>(v.buffer)].data;
        size_t elem = comps * static_cast<size_t>(compBytes);
        // A stride of zero means tightly packed. Otherwise the elements are interleaved with other
        // data, and the stride is the distance from one start to the next.
        size_t stride = v.byteStride ? v.byteStride : elem;
        // The offset is compared first, so the subtraction after it cannot wrap below zero. The
        // checks on the accessor below use the same order.
        if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset) Fail(name + ": its buffer view reaches past its buffer");
        if (a.count == 0) return;
        // The division bounds count before it is multiplied by stride, so a huge count cannot
        // overflow. For a view of 48 bytes with 12-byte elements and stride, (48 - 12) / 12 = 3
        // allows count - 1 up to 3, so four elements pass and a fifth fails. The last condition
        // catches a single element that does not fit: with 8 bytes left the division gives 0 and
        // lets a count of 1 through, but 12 > 8 fails.
        if (a.byteOffset > v.byteLength || stride < elem ||
            (a.count - 1) > (v.byteLength - a.byteOffset - std::min(elem, v.byteLength - a.byteOffset)) / stride ||
            a.byteOffset + (a.count - 1) * stride + elem > v.byteLength)
            Fail(name + " reaches past its buffer view");
        const uint8_t* base = data.data() + v.byteOffset + a.byteOffset;
        for (size_t i = 0; i < a.count; ++i)
            for (size_t c = 0; c < comps; ++c) f(i, c, base + i * stride + c * static_cast<size_t>(compBytes));
    }
    const tinygltf::Model& m_;
};

Mat4 NodeMatrix(const NodePose& p) { return Mat4::TRS(p.t, p.r, p.s); }

// A node's matrix as translation, rotation and scale (no shear survives: none is drawn).
NodePose Decompose(const std::vector<double>& m) {
    // glTF stores matrices column by column, so m[0..2], m[4..6] and m[8..10] are the images of
    // the three axes and m[12..14] is the translation. The length of each axis column is the scale
    // along it.
    Vec3 c0{float(m[0]), float(m[1]), float(m[2])}, c1{float(m[4]), float(m[5]), float(m[6])},
        c2{float(m[8]), float(m[9]), float(m[10])};
    Vec3 s{c0.Length(), c1.Length(), c2.Length()};
    NodePose p{{float(m[12]), float(m[13]), float(m[14])}, Quat::Identity(), s};
    // A flattened axis has no direction to divide out, so the node keeps its translation and scale
    // and gets no rotation.
    if (s.x < 1e-8f || s.y < 1e-8f || s.z < 1e-8f) return p;
    c0 = c0 * (1 / s.x);
    c1 = c1 * (1 / s.y);
    c2 = c2 * (1 / s.z);
    // The usual conversion of a rotation matrix to a quaternion (column vectors).
    float tr = c0.x + c1.y + c2.z;
    Quat q;
    // Each branch divides by four times the quaternion component it knows to be large, which
    // avoids dividing by nearly zero. A quarter turn about Z has trace 1, so k is 2.828 and z and
    // w both come to 0.707. A half turn about X has trace -1 and takes the next branch, where k is
    // 4 and x is 1.
    if (tr > 0) {
        float k = std::sqrt(tr + 1) * 2;
        q = {(c1.z - c2.y) / k, (c2.x - c0.z) / k, (c0.y - c1.x) / k, 0.25f * k};
    } else if (c0.x > c1.y && c0.x > c2.z) {
        float k = std::sqrt(1 + c0.x - c1.y - c2.z) * 2;
        q = {0.25f * k, (c1.x + c0.y) / k, (c2.x + c0.z) / k, (c1.z - c2.y) / k};
    } else if (c1.y > c2.z) {
        float k = std::sqrt(1 + c1.y - c0.x - c2.z) * 2;
        q = {(c1.x + c0.y) / k, 0.25f * k, (c2.y + c1.z) / k, (c2.x - c0.z) / k};
    } else {
        float k = std::sqrt(1 + c2.z - c0.x - c1.y) * 2;
        q = {(c2.x + c0.z) / k, (c2.y + c1.z) / k, 0.25f * k, (c0.y - c1.x) / k};
    }
    p.r = q.Normalized();
    return p;
}

// Holds what one load needs beyond the Model itself: the maps from glTF numbering to the engine's.
// The steps are run once each by LoadBytes, and the later ones use the maps and lists filled by
// the earlier ones.
struct Builder {
    Builder(const tinygltf::Model& gltf, Model& model) : g(gltf), out(model) {}
    const tinygltf::Model& g;
    Model& out;
    // Initialized from g, so it has to stay declared after it: members are set up in order of
    // declaration.
    Reader read{g};
    std::vector<int> ourNode;  // glTF node → ours, -1 when outside the scene
    std::map<int, int> skinBase;     // glTF skin → its first palette entry
    std::map<int, int> nodeEntry;    // our node → its palette entry as a plain mesh's holder
    // Set by SkinBase, so it is true only if a mesh node in the scene uses a skin. A skin merely
    // listed in the file does not count.
    bool skinned = false;

    void Nodes() {
        if (g.nodes.size() > kMostNodes) Fail("more than " + std::to_string(kMostNodes) + " nodes");
        ourNode.assign(g.nodes.size(), -1);
        std::vector<int> roots;
        // A file without a default scene uses its first one. If there is no such scene at all,
        // every node that is nobody's child becomes a root.
        int scene = g.defaultScene >= 0 ? g.defaultScene : 0;
        if (static_cast<size_t>(scene) < g.scenes.size()) {
            roots = g.scenes[static_cast<size_t>(scene)].nodes;
        } else {
            std::vector<bool> child(g.nodes.size());
            for (const auto& n : g.nodes)
                for (int c : n.children)
                    if (c >= 0 && static_cast<size_t>(c) < g.nodes.size()) child[static_cast<size_t>(c)] = true;
            for (size_t i = 0; i < g.nodes.size(); ++i)
                if (!child[i]) roots.push_back(static_cast<int>(i));
        }
        // Depth first, so a parent always precedes its children; a node met twice is a cycle or
        // a shared child, which glTF forbids.
        std::vector<std::pair<int, int>> open;  // glTF node, our parent
        // Roots, and children below, are pushed in reverse so that the stack hands them out in the
        // file's order.
        for (auto it = roots.rbegin(); it != roots.rend(); ++it) open.push_back({*it, -1});
        while (!open.empty()) {
            auto [n, parent] = open.back();
            open.pop_back();
            if (n < 0 || static_cast<size_t>(n) >= g.nodes.size()) Fail("a scene or node names node " + std::to_string(n) + ", which does not exist");
            // ourNode is set when a node is taken off the stack, so a second arrival by any path
            // is caught here. This also ends the walk on a cycle, which would otherwise run
            // forever.
            if (ourNode[static_cast<size_t>(n)] >= 0) Fail("node " + std::to_string(n) + " is reached twice in the hierarchy");
            const tinygltf::Node& gn = g.nodes[static_cast<size_t>(n)];
            ModelNode node;
            node.name = gn.name;
            node.parent = parent;
            NodePose p{{}, Quat::Identity(), Vec3::One()};
            // A node has either a matrix or separate parts; parts that are absent keep the
            // identity values set above.
            if (gn.matrix.size() == 16) {
                p = Decompose(gn.matrix);
            } else {
                if (gn.translation.size() == 3) p.t = {float(gn.translation[0]), float(gn.translation[1]), float(gn.translation[2])};
                if (gn.rotation.size() == 4)
                    p.r = Quat{float(gn.rotation[0]), float(gn.rotation[1]), float(gn.rotation[2]), float(gn.rotation[3])}.Normalized();
                if (gn.scale.size() == 3) p.s = {float(gn.scale[0]), float(gn.scale[1]), float(gn.scale[2])};
            }
            // Scale is left as it is: stretching along an axis looks the same when mirrored.
            node.translation = FlipX(p.t);
            node.rotation = FlipX(p.r);
            node.scale = p.s;
            int ours = static_cast<int>(out.nodes.size());
            ourNode[static_cast<size_t>(n)] = ours;
            out.nodes.push_back(std::move(node));
            for (auto c = gn.children.rbegin(); c != gn.children.rend(); ++c) open.push_back({*c, ours});
        }
    }

    // Adds one palette entry and returns its index. Vertices store that index in a uint8_t, so
    // Model::kMostJoints must not exceed 256.
    int Entry(int node, const Mat4& inverseBind) {
        if (out.joints.size() >= static_cast<size_t>(Model::kMostJoints))
            Fail("more than " + std::to_string(Model::kMostJoints) + " joints and mesh nodes");
        out.joints.push_back({node, inverseBind});
        return static_cast<int>(out.joints.size()) - 1;
    }

    // Appends a skin's joints to the palette as one unbroken run and returns where it starts, so
    // joint j of the skin is entry base + j. The result is remembered, and several nodes sharing a
    // skin share the run. Nodes must have run first, since joints are translated through ourNode.
    int SkinBase(int skin) {
        if (auto it = skinBase.find(skin); it != skinBase.end()) return it->second;
        if (skin < 0 || static_cast<size_t>(skin) >= g.skins.size()) Fail("a node names skin " + std::to_string(skin) + ", which does not exist");
        const tinygltf::Skin& s = g.skins[static_cast<size_t>(skin)];
        std::string what = "skin " + std::to_string(skin);
        std::vector<float> ibm;
        if (s.inverseBindMatrices >= 0) {
            ibm = read.Floats(s.inverseBindMatrices, TINYGLTF_TYPE_MAT4, what.c_str());
            if (ibm.size() != s.joints.size() * 16) Fail(what + ": its inverse bind matrices do not match its joints");
        }
        int base = static_cast<int>(out.joints.size());
        for (size_t j = 0; j < s.joints.size(); ++j) {
            int n = s.joints[j];
            if (n < 0 || static_cast<size_t>(n) >= g.nodes.size() || ourNode[static_cast<size_t>(n)] < 0)
                Fail(what + ": joint " + std::to_string(j) + " is no node of the scene");
            Mat4 m;
            // The sixteen numbers go into Mat4 unchanged, which relies on it storing them in
            // glTF's column order.
            if (!ibm.empty()) std::copy(ibm.begin() + static_cast<long>(j * 16), ibm.begin() + static_cast<long>(j * 16 + 16), m.m);
            Entry(ourNode[static_cast<size_t>(n)], FlipX(m));
        }
        skinned = true;
        return skinBase[skin] = base;
    }

    void Meshes() {
        // The parts are gathered per texture, so that a model of plain colours is one draw.
        std::map<int, std::vector<uint32_t>> byImage;
        // Each node that has a mesh gets its own copy of the vertices, because the palette entry
        // that moves them is written into the vertex. A mesh used by three nodes is stored three
        // times.
        for (size_t gi = 0; gi < g.nodes.size(); ++gi) {
            const tinygltf::Node& gn = g.nodes[gi];
            int node = ourNode[gi];
            if (gn.mesh < 0 || node < 0) continue;
            if (static_cast<size_t>(gn.mesh) >= g.meshes.size()) Fail("node " + std::to_string(gi) + " names mesh " + std::to_string(gn.mesh) + ", which does not exist");
            const tinygltf::Mesh& mesh = g.meshes[static_cast<size_t>(gn.mesh)];
            bool bySkin = gn.skin >= 0;
            int base = bySkin ? SkinBase(gn.skin) : -1;
            int jointCount = bySkin ? static_cast<int>(g.skins[static_cast<size_t>(gn.skin)].joints.size()) : 0;
            int plain = -1;
            // A mesh without a skin is treated as bound to one joint, its own node, with an
            // identity bind matrix. Skinned and plain meshes can then be posed through the same
            // palette.
            if (!bySkin) {
                auto it = nodeEntry.find(node);
                plain = it != nodeEntry.end() ? it->second : (nodeEntry[node] = Entry(node, Mat4::Identity()));
            }
            for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
                const tinygltf::Primitive& p = mesh.primitives[pi];
                std::string what = "mesh " + std::to_string(gn.mesh) + " primitive " + std::to_string(pi);
                // A mode of -1 is tinygltf's unset value and is taken as triangles, glTF's
                // default.
                if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) Fail(what + " is not made of triangles");
                auto attr = [&](const char* name) {
                    auto it = p.attributes.find(name);
                    return it == p.attributes.end() ? -1 : it->second;
                };
                if (attr("POSITION") < 0) Fail(what + " has no POSITION");
                std::vector<float> pos = read.Floats(attr("POSITION"), TINYGLTF_TYPE_VEC3, (what + " POSITION").c_str());
                size_t n = pos.size() / 3;
                std::vector<float> nor, uv, wts;
                std::vector<uint32_t> jts;
                if (attr("NORMAL") >= 0) nor = read.Floats(attr("NORMAL"), TINYGLTF_TYPE_VEC3, (what + " NORMAL").c_str());
                if (attr("TEXCOORD_0") >= 0) uv = read.Floats(attr("TEXCOORD_0"), TINYGLTF_TYPE_VEC2, (what + " TEXCOORD_0").c_str());
                if (bySkin) {
                    if (attr("JOINTS_0") < 0 || attr("WEIGHTS_0") < 0) Fail(what + " is skinned but has no JOINTS_0 and WEIGHTS_0");
                    jts = read.Uints(attr("JOINTS_0"), (what + " JOINTS_0").c_str());
                    wts = read.Floats(attr("WEIGHTS_0"), TINYGLTF_TYPE_VEC4, (what + " WEIGHTS_0").c_str());
                    if (jts.size() != n * 4 || wts.size() != n * 4) Fail(what + ": JOINTS_0 and WEIGHTS_0 do not match POSITION");
                }
                if ((!nor.empty() && nor.size() != n * 3) || (!uv.empty() && uv.size() != n * 2))
                    Fail(what + ": its attributes have different counts");
                // Checked before this primitive's vertices are added, so the list never grows past
                // the limit and the 32-bit indices built from it cannot overflow.
                if (out.vertices.size() + n > kMostVertices) Fail("more than " + std::to_string(kMostVertices) + " vertices");

                Color color = Color::White();
                int image = -1;
                if (p.material >= 0) {
                    if (static_cast<size_t>(p.material) >= out.materials.size()) Fail(what + " names material " + std::to_string(p.material) + ", which does not exist");
                    const ModelMaterial& mm = out.materials[static_cast<size_t>(p.material)];
                    const auto& pbr = g.materials[static_cast<size_t>(p.material)].pbrMetallicRoughness;
                    // Materials stores an image number without judging it. It is checked here, so
                    // a broken texture in a material that no drawn primitive uses does not stop
                    // the load.
                    if (pbr.baseColorTexture.index >= 0 && (mm.image < 0 || static_cast<size_t>(mm.image) >= g.images.size()))
                        Fail(what + ": its material names texture " + std::to_string(pbr.baseColorTexture.index) + ", which has no image");
                    color = mm.baseColor;
                    image = mm.image;
                }
                // The primitive's own indices count from zero; adding first turns them into
                // positions in the shared vertex list.
                uint32_t first = static_cast<uint32_t>(out.vertices.size());
                for (size_t v = 0; v < n; ++v) {
                    ModelVertex mv{};
                    mv.position = FlipX(Vec3{pos[v * 3], pos[v * 3 + 1], pos[v * 3 + 2]});
                    mv.normal = nor.empty() ? Vec3{} : FlipX(Vec3{nor[v * 3], nor[v * 3 + 1], nor[v * 3 + 2]}).Normalized();
                    // glTF measures V from the top and ReadImage stores the bottom row first, so V
                    // is turned over to match: 0 at the top edge becomes 1.
                    if (!uv.empty()) mv.uv = {uv[v * 2], 1 - uv[v * 2 + 1]};
                    mv.color = color;
                    if (bySkin) {
                        float sum = 0;
                        for (int k = 0; k < 4; ++k) {
                            float w = std::max(wts[v * 4 + static_cast<size_t>(k)], 0.0f);
                            uint32_t j = jts[v * 4 + static_cast<size_t>(k)];
                            // Files often leave arbitrary joint numbers in slots with no weight,
                            // so only weighted slots are checked. Unweighted ones point at the
                            // skin's first entry, which keeps every stored index tied to this
                            // skin.
                            if (w > 0 && j >= static_cast<uint32_t>(jointCount)) Fail(what + ": vertex " + std::to_string(v) + " names joint " + std::to_string(j) + " of a skin of " + std::to_string(jointCount));
                            mv.joints[k] = static_cast<uint8_t>(w > 0 ? base + static_cast<int>(j) : base);
                            mv.weights[k] = w;
                            sum += w;
                        }
                        // A vertex with no positive weight would otherwise divide by zero. It
                        // follows slot 0 fully, which was set to the skin's first entry above.
                        if (sum <= 0) {
                            mv.weights[0] = 1;
                            sum = 1;
                        }
                        // Weights are made to add up to 1: 0.5 and 0.25 with two zeros become
                        // 0.667 and 0.333. Without this the blended position would be pulled
                        // toward the origin.
                        for (float& w : mv.weights) w /= sum;
                    } else {
                        mv.joints[0] = mv.joints[1] = mv.joints[2] = mv.joints[3] = static_cast<uint8_t>(plain);
                        mv.weights[0] = 1;
                    }
                    out.vertices.push_back(mv);
                }
                std::vector<uint32_t> idx;
                // Without indices, the vertices are used in order, three to a triangle.
                if (p.indices >= 0) idx = read.Uints(p.indices, (what + " indices").c_str());
                else for (uint32_t i = 0; i < n; ++i) idx.push_back(i);
                if (idx.size() % 3) Fail(what + " has a count of indices that is no multiple of 3");
                // Primitives that share an image collect in one list, whichever mesh or node they
                // come from; -1 collects those with no image. The base color sits in the vertices,
                // so it does not split a part.
                std::vector<uint32_t>& to = byImage[image];
                for (size_t i = 0; i + 2 < idx.size(); i += 3) {
                    for (size_t k = 0; k < 3; ++k)
                        if (idx[i + k] >= n) Fail(what + ": index " + std::to_string(idx[i + k]) + " is past its " + std::to_string(n) + " vertices");
                    // Mirroring turns the winding over.
                    to.insert(to.end(), {first + idx[i], first + idx[i + 2], first + idx[i + 1]});
                }
                // Takes the primitive's own indices in the file's order, not the mirrored ones
                // just stored. It has to run before the next primitive adds vertices.
                if (nor.empty()) SmoothNormals(first, idx);
            }
        }
        size_t total = 0;
        for (auto& [image, idx] : byImage) total += idx.size();
        if (total > kMostIndices) Fail("more than " + std::to_string(kMostIndices) + " indices");
        // The lists are laid end to end, each becoming one range. Lists of 6 and 3 indices give
        // parts starting at 0 and 6. The map is ordered, so the part without an image, if there is
        // one, comes first.
        for (auto& [image, idx] : byImage) {
            out.parts.push_back({static_cast<uint32_t>(out.indices.size()), static_cast<uint32_t>(idx.size()), image});
            out.indices.insert(out.indices.end(), idx.begin(), idx.end());
        }
    }

    // For a primitive without normals: each vertex takes the sum of its faces' normals.
    void SmoothNormals(uint32_t first, const std::vector<uint32_t>& idx) {
        for (size_t i = 0; i + 2 < idx.size(); i += 3) {
            ModelVertex &a = out.vertices[first + idx[i]], &b = out.vertices[first + idx[i + 1]], &c = out.vertices[first + idx[i + 2]];
            // The positions are already mirrored but idx still has the file's winding, so the
            // cross product is taken as (c - a) x (b - a) to keep the normal on the outer side.
            // For a file triangle (0,0,0), (1,0,0), (0,1,0), b is stored as (-1,0,0) and the
            // result is (0,0,1), as in the file. Its length is twice the triangle's area, so
            // larger faces count for more.
            Vec3 f = Vec3::Cross(c.position - a.position, b.position - a.position);
            a.normal = a.normal + f;
            b.normal = b.normal + f;
            c.normal = c.normal + f;
        }
        // Runs to the end of the list, which is right only while this primitive's vertices are the
        // last ones added.
        for (size_t v = first; v < out.vertices.size(); ++v) out.vertices[v].normal = out.vertices[v].normal.Normalized();
    }

    void Materials() {
        for (const tinygltf::Material& m : g.materials) {
            // White and -1 stand for no color and no image, the same values Meshes uses for a
            // primitive without a material.
            ModelMaterial mm{m.name, Color::White(), -1};
            const auto& pbr = m.pbrMetallicRoughness;
            if (pbr.baseColorFactor.size() == 4)
                mm.baseColor = {float(pbr.baseColorFactor[0]), float(pbr.baseColorFactor[1]), float(pbr.baseColorFactor[2]), float(pbr.baseColorFactor[3])};
            int tex = pbr.baseColorTexture.index;
            // glTF goes from material to texture to image; the texture step is resolved here, so
            // the rest of the engine's data refers to images directly.
            if (tex >= 0 && static_cast<size_t>(tex) < g.textures.size()) mm.image = g.textures[static_cast<size_t>(tex)].source;
            out.materials.push_back(std::move(mm));
        }
    }

    void Images() {
        for (const tinygltf::Image& im : g.images) {
            ModelImage mi;
            // A picture without usable pixels still adds an empty entry. Materials and parts refer
            // to images by position, so leaving one out would shift all that follow.
            if (im.width > 0 && im.height > 0 && im.image.size() == static_cast<size_t>(im.width) * im.height * 4) {
                mi.width = im.width;
                mi.height = im.height;
                mi.rgba = im.image;
            }
            out.images.push_back(std::move(mi));
        }
    }

    void Clips() {
        if (g.animations.size() > kMostClips) Fail("more than " + std::to_string(kMostClips) + " animations");
        for (size_t ai = 0; ai < g.animations.size(); ++ai) {
            const tinygltf::Animation& a = g.animations[ai];
            ModelClip clip;
            clip.name = a.name.empty() ? "animation " + std::to_string(ai) : a.name;
            for (size_t ci = 0; ci < a.channels.size(); ++ci) {
                const tinygltf::AnimationChannel& c = a.channels[ci];
                std::string what = "animation \"" + EchoText(clip.name) + "\" channel " + std::to_string(ci);
                if (c.target_path == "weights") continue;  // morph targets are not drawn
                ModelChannel ch;
                int values = 3;
                if (c.target_path == "translation") ch.path = ModelPath::Translation;
                else if (c.target_path == "rotation") ch.path = ModelPath::Rotation, values = 4;
                else if (c.target_path == "scale") ch.path = ModelPath::Scale;
                else Fail(what + " targets \"" + EchoText(c.target_path) + "\", no property of a node");
                if (c.target_node < 0 || static_cast<size_t>(c.target_node) >= g.nodes.size()) Fail(what + " targets no node");
                // Nodes must have run first. Channels refer to the engine's node numbers, the same
                // ones that index a pose.
                ch.node = ourNode[static_cast<size_t>(c.target_node)];
                if (ch.node < 0) continue;  // a node outside the scene moves nothing drawn
                if (c.sampler < 0 || static_cast<size_t>(c.sampler) >= a.samplers.size()) Fail(what + " names no sampler");
                const tinygltf::AnimationSampler& s = a.samplers[static_cast<size_t>(c.sampler)];
                ch.times = read.Floats(s.input, TINYGLTF_TYPE_SCALAR, (what + " input").c_str());
                std::vector<float> v = read.Floats(s.output, values == 4 ? TINYGLTF_TYPE_VEC4 : TINYGLTF_TYPE_VEC3, (what + " output").c_str());
                size_t keys = ch.times.size();
                // Sample relies on at least one key, since it works with keys - 1 and reads the
                // first value without asking.
                if (keys == 0 || keys > kMostKeys) Fail(what + " has " + std::to_string(keys) + " keys");
                // Equal neighbouring times are allowed; only a step backwards is refused, because
                // Sample finds its keys by binary search.
                for (size_t k = 1; k < keys; ++k)
                    if (ch.times[k] < ch.times[k - 1]) Fail(what + ": its times do not rise");
                ch.step = s.interpolation == "STEP";
                bool cubic = s.interpolation == "CUBICSPLINE";
                // A cubic key holds three groups: incoming tangent, value, outgoing tangent. For a
                // rotation that is 12 numbers per key, and the value starts 4 in, so key 2 is read
                // from 2 * 12 + 4 = 28.
                size_t per = static_cast<size_t>(values) * (cubic ? 3 : 1);
                if (v.size() != keys * per) Fail(what + ": its output does not match its input");
                // A cubic spline's keys are drawn through its values, straight between them.
                for (size_t k = 0; k < keys; ++k) {
                    const float* x = &v[k * per + (cubic ? static_cast<size_t>(values) : 0)];
                    if (values == 4) {
                        Quat q = FlipX(Quat{x[0], x[1], x[2], x[3]});
                        ch.values.insert(ch.values.end(), {q.x, q.y, q.z, q.w});
                    } else {
                        Vec3 t{x[0], x[1], x[2]};
                        // Keys need the same mirroring as the rest pose they replace: translations
                        // and rotations are flipped, scales are not.
                        if (ch.path == ModelPath::Translation) t = FlipX(t);
                        ch.values.insert(ch.values.end(), {t.x, t.y, t.z});
                    }
                }
                // The clip lasts until the latest key among its kept channels; skipped channels do
                // not lengthen it.
                clip.length = std::max(clip.length, ch.times.back());
                clip.channels.push_back(std::move(ch));
            }
            out.clips.push_back(std::move(clip));
        }
    }

    // Measures the model in its rest pose by blending each vertex through the palette, as stored
    // positions alone ignore node transforms. It needs nodes, joints and vertices complete.
    // Animation can carry vertices outside this box.
    void Bounds() {
        std::vector<NodePose> pose;
        out.RestPose(pose);
        std::vector<Mat4> world;
        std::vector<float> pal(out.joints.size() * 12);
        out.Palette(pose, world, pal.data());
        bool any = false;
        for (const ModelVertex& v : out.vertices) {
            Vec3 p{};
            for (int k = 0; k < 4; ++k) {
                // Each palette entry is three rows of four numbers, with the translation in the
                // fourth of each row.
                const float* m = &pal[static_cast<size_t>(v.joints[k]) * 12];
                Vec3 q{m[0] * v.position.x + m[1] * v.position.y + m[2] * v.position.z + m[3],
                       m[4] * v.position.x + m[5] * v.position.y + m[6] * v.position.z + m[7],
                       m[8] * v.position.x + m[9] * v.position.y + m[10] * v.position.z + m[11]};
                p = p + q * v.weights[k];
            }
            // The first vertex starts both corners, so the box does not take in the origin by
            // accident.
            if (!any) out.boundsMin = out.boundsMax = p;
            out.boundsMin = {std::min(out.boundsMin.x, p.x), std::min(out.boundsMin.y, p.y), std::min(out.boundsMin.z, p.z)};
            out.boundsMax = {std::max(out.boundsMax.x, p.x), std::max(out.boundsMax.y, p.y), std::max(out.boundsMax.z, p.z)};
            any = true;
        }
    }
};

} // namespace

bool Model::LoadFile(const std::string& fullPath, std::string& error) {
    std::string ext = fs::path(fullPath).extension().string();
    // Lowercasing makes "Hero.GLB" as good as "hero.glb". The cast to unsigned char is needed
    // because tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".glb" && ext != ".gltf") {
        error = "a model is a .glb or .gltf file";
        return false;
    }
    std::string bytes;
    // A wrong extension or a failed read returns before LoadBytes, so in those cases the model
    // keeps what it held before.
    if (!ReadDataFile(fullPath, limits::kMediaFileBytes, bytes, error)) return false;
    return LoadBytes(bytes, fs::path(fullPath).parent_path().string(), error);
}

bool Model::LoadBytes(const std::string& bytes, const std::string& dir, std::string& error) {
    // Whatever the model held is dropped before parsing, so every failure in this function leaves
    // it empty.
    Clear();
    tinygltf::Model g;
    try {
        tinygltf::TinyGLTF loader;
        loader.SetImageLoader(ReadImage, nullptr);
        std::string err, warn;
        // The first four bytes decide the format, not the file's extension, which this function is
        // not given.
        bool binary = bytes.size() >= 4 && bytes.compare(0, 4, "glTF") == 0;
        bool ok;
        if (binary) {
            ok = loader.LoadBinaryFromMemory(&g, &err, &warn, reinterpret_cast<const unsigned char*>(bytes.data()),
                                             static_cast<unsigned>(bytes.size()), dir);
        } else {
            // Neighbouring files are read by the library itself, so they are vetted first.
            CheckUris(bytes, dir);
            ok = loader.LoadASCIIFromString(&g, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), dir);
        }
        if (!ok) {
            error = ProblemLine(FirstLine(err));
            return false;
        }
        Builder b(g, *this);
        // The order matters: Meshes reads ourNode and the finished materials and fills the joints;
        // Clips needs ourNode; Bounds needs the nodes, joints and vertices.
        b.Nodes();
        b.Materials();
        b.Meshes();
        if (vertices.empty()) Fail("no mesh in its scene");
        b.Images();
        b.Clips();
        b.Bounds();
        skinned_ = b.skinned;
    } catch (const Bad& bad) {
        // Bad does not derive from std::exception, so it needs its own handler. Clearing again
        // removes what the Builder had already added.
        Clear();
        error = ProblemLine(bad.what);
        return false;
    } catch (const std::exception& e) {
        // The library's JSON reader throws on some malformed text.
        Clear();
        error = ProblemLine(std::string("not a readable glTF file (") + e.what() + ")");
        return false;
    }
    return true;
}

void Model::Clear() {
    vertices.clear();
    indices.clear();
    parts.clear();
    images.clear();
    materials.clear();
    nodes.clear();
    joints.clear();
    clips.clear();
    boundsMin = boundsMax = {};
    skinned_ = false;
}

// Names need not be unique; the first match wins. The -1 for an unknown name can go straight to
// Sample, which ignores it.
int Model::FindClip(const std::string& name) const {
    for (size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

// Gives every node a pose, which Sample needs because a clip changes only the nodes and properties
// it has channels for.
void Model::RestPose(std::vector<NodePose>& out) const {
    out.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) out[i] = {nodes[i].translation, nodes[i].rotation, nodes[i].scale};
}

// Blends one clip into a pose that already holds values. Weight 1 replaces them and 0.5 goes
// halfway, so the order of several calls matters. Time is not wrapped: before the first key or
// after the last, the nearest key holds, and a caller that wants a loop has to wrap seconds
// itself.
void Model::Sample(int clip, float seconds, float weight, std::vector<NodePose>& pose) const {
    if (clip < 0 || static_cast<size_t>(clip) >= clips.size() || weight <= 0) return;
    weight = std::min(weight, 1.0f);
    for (const ModelChannel& ch : clips[static_cast<size_t>(clip)].channels) {
        if (static_cast<size_t>(ch.node) >= pose.size()) continue;
        size_t n = ch.path == ModelPath::Rotation ? 4 : 3;
        size_t keys = ch.times.size();
        // hi is the first key later than seconds. With times 0, 1, 2 and seconds 1.5, hi is 2, so
        // a = 1, b = 2 and t = 0.5. At 5 seconds hi is 3 and both a and b are 2; before the first
        // key both are 0. Among keys at the same time, the last one counts.
        size_t hi = static_cast<size_t>(std::upper_bound(ch.times.begin(), ch.times.end(), seconds) - ch.times.begin());
        size_t a = hi == 0 ? 0 : hi - 1, b = std::min(hi, keys - 1);
        float t = 0;
        // A stepped channel keeps t at 0 and so holds key a until the next one is reached. The
        // 1e-6 floor guards the division when two keys lie very close together.
        if (a != b && !ch.step) t = std::clamp((seconds - ch.times[a]) / std::max(ch.times[b] - ch.times[a], 1e-6f), 0.0f, 1.0f);
        const float* x = &ch.values[a * n];
        const float* y = &ch.values[b * n];
        NodePose& p = pose[static_cast<size_t>(ch.node)];
        if (n == 4) {
            Quat q = Quat::Slerp({x[0], x[1], x[2], x[3]}, {y[0], y[1], y[2], y[3]}, t);
            p.r = weight >= 1 ? q : Quat::Slerp(p.r, q, weight);
        } else {
            Vec3 v = Vec3::Lerp({x[0], x[1], x[2]}, {y[0], y[1], y[2]}, t);
            Vec3& to = ch.path == ModelPath::Translation ? p.t : p.s;
            to = Vec3::Lerp(to, v, weight);
        }
    }
}

// Writes 12 floats per joint into out, which must have room for joints.size() * 12. The pose
// should cover every node: world matrices past its end are not computed here. world is the
// caller's, so its memory can be reused between calls.
void Model::Palette(const std::vector<NodePose>& pose, std::vector<Mat4>& world, float* out) const {
    world.resize(nodes.size());
    for (size_t i = 0; i < nodes.size() && i < pose.size(); ++i) {
        Mat4 local = NodeMatrix(pose[i]);
        int parent = nodes[i].parent;
        // One pass is enough because Builder::Nodes stores parents before their children, so the
        // parent's world matrix is already done.
        world[i] = parent >= 0 ? world[static_cast<size_t>(parent)] * local : local;
    }
    for (size_t j = 0; j < joints.size(); ++j) {
        // The inverse bind matrix takes a vertex from model space into the joint's space, and the
        // world matrix carries it to where the joint is now. For a plain mesh the bind matrix is
        // the identity, and only the node's movement remains.
        Mat4 m = world[static_cast<size_t>(joints[j].node)] * joints[j].inverseBind;
        float* o = out + j * 12;
        // Only three rows are written, since the last row of such a transform is 0, 0, 0, 1.
        // Bounds reads the same layout, so the two must change together.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) o[r * 4 + c] = m.At(r, c);
    }
}

// Read from glTF files only (the loader hands non-JSON files to LoadFile).
HS_ASSET(Model) {}

} // namespace hs

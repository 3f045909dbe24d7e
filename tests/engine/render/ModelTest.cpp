/*
 * Checks model loading at two scales. A one-triangle glTF document built in memory goes through
 * Load to Model::LoadBytes, either intact, so the nodes, vertices and materials can be compared
 * with known numbers, or with one thing broken by a table entry, so the load must fail with a
 * one-line error and leave no vertices. The shipped characters go through LoadFile, and HeadHeight
 * then poses them so that clips and blending are judged by how high the head ends up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/Model.h"

namespace hs {
namespace {

using Json = nlohmann::json;

// Packs three bytes at a time into 24 bits and writes them as four 6-bit characters, with '='
// where no input byte reaches. The single byte 1 gives v = 0x010000, hence indices 0 and 16 and
// the text AQ==.
std::string Base64(const std::vector<uint8_t>& bytes) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t v = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= bytes[i + 2];
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += i + 1 < bytes.size() ? k[(v >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? k[v & 63] : '=';
    }
    return out;
}

// One triangle on a node moved one unit along glTF's +X (the model's left), its buffer inline.
Json Triangle() {
    std::vector<float> pos{0, 0, 0, 1, 0, 0, 0, 1, 0};
    // The accessor reads only three of these four indices, through a 6-byte view. The spare one
    // leaves room for the damaged case that widens the view to 8 bytes, which still ends at the
    // buffer's 44.
    std::vector<uint16_t> idx{0, 1, 2, 0};
    std::vector<uint8_t> bin(36 + 8);
    std::memcpy(bin.data(), pos.data(), 36);
    std::memcpy(bin.data() + 36, idx.data(), 8);
    Json doc = Json::parse(R"({
      "asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
      "nodes": [{"mesh": 0, "translation": [1, 0, 0]}],
      "meshes": [{"primitives": [{"attributes": {"POSITION": 0}, "indices": 1, "material": 0}]}],
      "materials": [{"name": "Red", "pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 1]}}],
      "accessors": [
        {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
        {"bufferView": 1, "componentType": 5123, "count": 3, "type": "SCALAR"}],
      "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 6}],
      "buffers": [{"byteLength": 44, "uri": ""}]})");
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin);
    return doc;
}

bool Load(Model& m, const Json& doc, std::string& error) { return m.LoadBytes(doc.dump(), ".", error); }

TEST(Model, PlainTriangle_IsMirroredIntoThisEnginesSpace_WithItsMaterialsColour) {
    Model m;
    std::string error;
    ASSERT_TRUE(Load(m, Triangle(), error)) << error;
    ASSERT_EQ(m.vertices.size(), 3u);
    ASSERT_EQ(m.nodes.size(), 1u);
    // The model's left is glTF's +X and this engine's -X.
    EXPECT_FLOAT_EQ(m.nodes[0].translation.x, -1);
    // Bounds include the node's move: the triangle's x of 0 to 1 is mirrored to -1 to 0, then
    // shifted by -1, giving -2 to -1.
    EXPECT_FLOAT_EQ(m.boundsMin.x, -2);
    EXPECT_FLOAT_EQ(m.boundsMax.x, -1);
    EXPECT_EQ(m.vertices[1].color, (Color{1, 0, 0, 1}));
    ASSERT_EQ(m.materials.size(), 1u);
    EXPECT_EQ(m.materials[0].name, "Red");
    // A plain mesh is bound wholly to its node's palette entry.
    ASSERT_EQ(m.joints.size(), 1u);
    EXPECT_EQ(m.vertices[2].joints[0], 0);
    EXPECT_FLOAT_EQ(m.vertices[2].weights[0], 1);
    // Having a joint and weights is not enough to count as skinned; the document has no skin, so
    // this stays false.
    EXPECT_FALSE(m.Skinned());
}

struct Damage {
    const char* name;
    std::function<void(Json&)> change;
    const char* says;  // part of the one line
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class DamagedModel : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedModel, IsRefusedWithOneLineSayingWhatIsWrong) {
    Json doc = Triangle();
    GetParam().change(doc);
    Model m;
    std::string error;
    EXPECT_FALSE(Load(m, doc, error));
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(m.vertices.empty());
}

// Each change breaks a fresh copy of the valid triangle, so the error can only come from that
// change. In the first case, 300 positions of 12 bytes need 3600 bytes from a 36-byte view; in
// MissingMaterial, index 5 is asked of a list with one material.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedModel,
    ::testing::Values(
        Damage{"AccessorPastItsView", [](Json& d) { d["accessors"][0]["count"] = 300; }, "accessor 0"},
        Damage{"IndicesNoMultipleOfThree", [](Json& d) { d["accessors"][1]["byteOffset"] = 2; d["accessors"][1]["count"] = 2; d["meshes"][0]["primitives"][0]["indices"] = 1; d["bufferViews"][1]["byteLength"] = 8; }, "no multiple of 3"},
        Damage{"NodeItsOwnChild", [](Json& d) { d["nodes"][0]["children"] = Json::parse("[0]"); }, "node 0"},
        Damage{"NoMesh", [](Json& d) { d["nodes"][0].erase("mesh"); }, "no mesh"},
        Damage{"MissingMaterial", [](Json& d) { d["meshes"][0]["primitives"][0]["material"] = 5; }, "material"},
        Damage{"SkinWithoutJointData", [](Json& d) { d["skins"] = Json::parse(R"([{"joints": [0]}])"); d["nodes"][0]["skin"] = 0; }, "JOINTS_0"},
        Damage{"BufferNamingAFileOutside", [](Json& d) { d["buffers"][0]["uri"] = "../secret.bin"; }, "outside the model's folder"},
        Damage{"NotGltfAtAll", [](Json& d) { d = Json::parse("[1, 2, 3]"); }, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Model, TextThatIsNoJson_IsOneLineToo) {
    Model m;
    std::string error;
    EXPECT_FALSE(m.LoadBytes("{\"asset\": {\"version\": \"2.0\"", ".", error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    // Begins with the magic of a binary glTF file but is shorter than that format's 12-byte
    // header.
    EXPECT_FALSE(m.LoadBytes("glTF\x02\0\0\0", ".", error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

// The shipped characters: every clip their animators name, on their feet at rest, and the
// catch laying the head down near the ground, a cross-fade halfway between.
class ShippedCharacter : public ::testing::TestWithParam<const char*> {};

// Starts from the rest pose, lays the first clip over it at full weight, then mixes in the second
// by its weight. The order matters: the second Sample blends against what the first left in pose.
// With the defaults, clip -1 at weight 0, the first clip's pose is expected to stand.
float HeadHeight(const Model& m, int clip, float seconds, int blendClip = -1, float blendSeconds = 0, float weight = 0) {
    std::vector<NodePose> pose;
    std::vector<Mat4> world;
    std::vector<float> palette(m.joints.size() * 12);
    m.RestPose(pose);
    m.Sample(clip, seconds, 1, pose);
    m.Sample(blendClip, blendSeconds, weight, pose);
    m.Palette(pose, world, palette.data());
    // Palette also fills world, which is indexed by node, not by joint as the palette is, so the
    // head is looked up among the nodes.
    for (size_t i = 0; i < m.nodes.size(); ++i)
        if (m.nodes[i].name == "Head") return world[i].TransformPoint({}).y;
    ADD_FAILURE() << "no head";
    return 0;
}

TEST_P(ShippedCharacter, HasItsClips_StandsOnItsFeet_AndFallsWhenCaught) {
    Model m;
    std::string error;
    ASSERT_TRUE(m.LoadFile(std::string(HS_TEST_DATA_DIR) + "/assets/models/" + GetParam(), error)) << error;
    EXPECT_TRUE(m.Skinned());
    for (const char* clip : {"Idle", "Walking", "Running", "LookAround", "Crouch", "Catched", "Cheer"})
        EXPECT_GE(m.FindClip(clip), 0) << clip;
    EXPECT_NEAR(m.boundsMin.y, 0, 0.02f);
    EXPECT_GT(m.boundsMax.y, 1.7f);
    EXPECT_LT(m.boundsMax.y, 2.4f);
    int idle = m.FindClip("Idle"), caught = m.FindClip("Catched"), crouch = m.FindClip("Crouch");
    // The blend must lie clearly between both ends: with standing at 1.5 and down at 0.3, half has
    // to fall between 0.5 and 1.3.
    float standing = HeadHeight(m, idle, 0), down = HeadHeight(m, caught, 1), half = HeadHeight(m, idle, 0, caught, 1, 0.5f);
    EXPECT_GT(standing, 1.4f);
    EXPECT_LT(down, 0.5f);
    EXPECT_GT(half, down + 0.2f);
    EXPECT_LT(half, standing - 0.2f);
    EXPECT_LT(HeadHeight(m, crouch, 1), standing - 0.3f);
}

// Cuts the name at the dot, runner.glb becoming runner, because GoogleTest accepts only letters,
// digits and underscores in parameter names.
INSTANTIATE_TEST_SUITE_P(Models, ShippedCharacter, ::testing::Values("runner.glb", "seeker.glb"),
                         [](const auto& info) { return std::string(info.param).substr(0, std::string(info.param).find('.')); });

} // namespace
} // namespace hs

/*
 * Checks that a navigation mesh written to disk comes back giving the same answers, and that a
 * file which is stale, damaged or forged is refused with a reason. The first tests drive NavMesh
 * directly: build a small level, save it under a key made from its volumes and settings, then load
 * it with that key. The forgery test edits the saved bytes and recomputes their checksum, so that
 * the checks behind the checksum are reached. The last test runs whole worlds one after another on
 * one cache directory, which is the only thing they share.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <tuple>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/nav/NavObstacle.h"
#include "engine/nav/NavWalkable.h"
#include "support/TestWorld.h"

using namespace hs;
namespace fs = std::filesystem;

namespace {

// The bits of i choose the corner: bit 0 takes the maximum x, bit 1 the maximum y, bit 2 the
// maximum z. Corner 5 (binary 101) is therefore max x, min y, max z.
NavBox Box(Vec3 min, Vec3 max, bool walkable) {
    NavBox b;
    b.walkable = walkable;
    for (int i = 0; i < 8; ++i) b.corners[i] = {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    return b;
}

// A floor with a wall across its middle, so a path has corners to compare.
const std::vector<NavBox> kLevel = {Box({-10, -1, -10}, {10, 0, 10}, true), Box({-0.5f, 0, -5}, {0.5f, 2, 5}, false)};

struct NavCache : ::testing::Test {
    // The process id and the test's name keep tests that run at the same time, in one or several
    // processes, out of each other's files.
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / ("navcache-" + std::to_string(getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        // A run that was killed may have left a directory under the same process id, and the last
        // test counts the files it finds.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

// Asks for a way between two points on either side of the wall, so that equal corner lists mean
// two meshes route alike.
std::vector<Vec3> PathOf(const NavMesh& m) {
    std::vector<Vec3> corners;
    m.FindPath({-5, 0, 0}, {5, 0, 0}, corners);
    return corners;
}

TEST_F(NavCache, ASavedMesh_LoadsUnderItsKey_AndAnswersAsTheBuiltOne) {
    NavBuildSettings s;
    NavMesh built;
    std::string error;
    ASSERT_TRUE(built.Build(kLevel, s, error)) << error;
    uint64_t key = NavMesh::KeyOf(kLevel, s);
    std::string file = (dir / "mesh.bin").string();
    ASSERT_TRUE(built.Save(file, key, error)) << error;

    NavMesh read;
    ASSERT_TRUE(read.Load(file, key, s, error)) << error;
    EXPECT_EQ(read.PolygonCount(), built.PolygonCount());
    EXPECT_EQ(PathOf(read), PathOf(built));
    // More than two corners means the way bends; without this check two empty lists would also
    // pass as equal.
    EXPECT_GT(PathOf(read).size(), 2u) << "the path goes round the wall";
}

TEST_F(NavCache, TheKey_ChangesWithAnyVolumeOrSetting) {
    NavBuildSettings s;
    uint64_t key = NavMesh::KeyOf(kLevel, s);
    std::vector<NavBox> moved = kLevel;
    // One corner of the wall moved by a centimetre must be enough for a new key, or a world would
    // load a mesh that no longer fits its volumes.
    moved[1].corners[0].x += 0.01f;
    std::vector<NavBox> flipped = kLevel;
    flipped[1].walkable = true;
    NavBuildSettings wider = s;
    wider.agentRadius += 0.1f;
    EXPECT_NE(NavMesh::KeyOf(moved, s), key);
    EXPECT_NE(NavMesh::KeyOf(flipped, s), key);
    EXPECT_NE(NavMesh::KeyOf(kLevel, wider), key);
    EXPECT_NE(NavMesh::KeyOf({kLevel[0]}, s), key);
}

TEST_F(NavCache, ADamagedOrForeignFile_IsRefusedAndTheMeshStaysAsItWas) {
    NavBuildSettings s;
    NavMesh built;
    std::string error;
    ASSERT_TRUE(built.Build(kLevel, s, error));
    uint64_t key = NavMesh::KeyOf(kLevel, s);
    std::string good = (dir / "good.bin").string();
    ASSERT_TRUE(built.Save(good, key, error));
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    struct Case {
        const char* name;
        std::string content;
        uint64_t key;
        const char* says;
    };
    std::string flipped = bytes;
    // Flips a single bit in the middle of the file, so the length and the header still agree and
    // only the checksum can tell.
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x40);
    std::string badSize = bytes;
    // The header: magic, key, checksum (8 bytes each), then the data's size.
    for (int i = 24; i < 28; ++i) badSize[i] = static_cast<char>(0x7f);
    // Each row pairs the file's content with the key asked for and a piece of the expected
    // message. The row with key + 1 leaves the file intact and asks for it under another key.
    const std::vector<Case> cases = {
        {"a byte of the mesh changed", flipped, key, "checksum"},
        {"cut short", bytes.substr(0, bytes.size() - 7), key, "cut short"},
        {"grown", bytes + "extra", key, "too long"},
        {"a size no mesh has", badSize, key, "bad size"},
        {"made from other volumes", bytes, key + 1, "other volumes"},
        {"not a cache at all", "{\"objects\": []}", key, "not a navigation cache"},
    };
    for (const Case& c : cases) {
        std::string file = (dir / "case.bin").string();
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << c.content;
        }
        NavMesh m;
        // The mesh is built first so that a refused load has something to spoil: polygon count and
        // path must be the same afterwards.
        ASSERT_TRUE(m.Build(kLevel, s, error));
        int polys = m.PolygonCount();
        EXPECT_FALSE(m.Load(file, c.key, s, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(m.PolygonCount(), polys) << c.name;
        EXPECT_EQ(PathOf(m), PathOf(built)) << c.name << ": the mesh in use is untouched";
    }
    NavMesh m;
    // The error still holds the last case's message here, so Load has to clear it as well as
    // return false.
    EXPECT_FALSE(m.Load((dir / "missing.bin").string(), key, s, error));
    EXPECT_TRUE(error.empty()) << "a missing file is no problem to report";
}

// Forgeries: a file whose tile was changed on purpose and its checksum computed again, as
// anyone can. Every 32-bit word of the tile set to values a forger would try, then single
// fields of one polygon: each is refused naming the field, or (a changed coordinate, say) is a
// mesh whose queries stay inside it. Under the sanitizers any read past the tile fails here.
struct Forger {
    std::string bytes;  // a whole cache file
    // The cache header: magic, key, checksum (8 bytes each), size and polygons (4 each).
    static constexpr size_t kHead = 32;
    // Returns a copy of the file with one value of the tile replaced; the stored bytes stay as
    // they are, so each forgery starts from the good file. The hash runs over everything behind
    // the header and must match the one used by Save, or the load would stop at the checksum and
    // never reach the field under test.
    template <class T> std::string With(size_t tileOffset, T value) const {
        std::string f = bytes;
        std::memcpy(f.data() + kHead + tileOffset, &value, sizeof value);
        uint64_t h = 1469598103934665603ull;
        for (size_t i = kHead; i < f.size(); ++i) h = (h ^ static_cast<unsigned char>(f[i])) * 1099511628211ull;
        // The checksum sits behind the magic and the key, 8 bytes each, so at byte 16.
        std::memcpy(f.data() + 16, &h, sizeof h);
        return f;
    }
    template <class T> T At(size_t tileOffset) const {
        T v;
        std::memcpy(&v, bytes.data() + kHead + tileOffset, sizeof v);
        return v;
    }
};

TEST_F(NavCache, AForgedTileWithItsChecksumMadeAgain_IsRefusedNamingTheField_OrStaysInsideItsArrays) {
    NavBuildSettings s;
    NavMesh built;
    std::string error;
    ASSERT_TRUE(built.Build(kLevel, s, error));
    uint64_t key = NavMesh::KeyOf(kLevel, s);
    std::string file = (dir / "mesh.bin").string();
    ASSERT_TRUE(built.Save(file, key, error));
    Forger forger;
    {
        std::ifstream in(file, std::ios::binary);
        forger.bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(forger.bytes.size(), Forger::kHead + 100);
    // Loads a forgery into a fresh mesh. One that is accepted is queried at once, because a bad
    // index would do its harm in a path or nearest-point search and not in the load itself.
    auto load = [&](const std::string& forged, std::string& why) {
        NavMesh m;
        bool ok = m.LoadBytes(forged, key, s, why);
        if (ok) {
            std::vector<Vec3> corners;
            Vec3 near;
            m.FindPath({-5, 0, 0}, {5, 0, 0}, corners);
            m.NearestPoint({3, 0, 3}, 2, near);
        }
        return ok;
    };
    // Each field of the tile header by name: the polygon count of the report first.
    const std::vector<std::pair<int, const char*>> header = {
        {6, "polygon count"},     {7, "vertex count"},      {8, "link count"},      {9, "detail mesh count"},
        {10, "detail vertex count"}, {11, "detail triangle count"}, {12, "tree node count"}, {13, "off-mesh connection count"}};
    // Word 6 lies at byte 24 of the tile. The last value tried is one more than the true count,
    // the smallest lie and the one a plain range check would let through.
    for (const auto& [word, field] : header)
        for (int32_t v : {65536, -1, 1 << 30, forger.At<int32_t>(4 * word) + 1}) {
            std::string why;
            EXPECT_FALSE(load(forger.With<int32_t>(4 * word, v), why)) << field << " " << v;
            // Comparing with 0 asks for the message to begin with these words, not just to contain
            // them.
            EXPECT_TRUE(why.find("damaged (tile") == 0) << field << " " << v << ": " << why;
        }
    std::string why;
    EXPECT_FALSE(load(forger.With<int32_t>(4 * 6, 65536), why));
    EXPECT_NE(why.find("polygon count 65536"), std::string::npos) << why;

    // One polygon's corners, neighbours and corner count, after the 100-byte tile header and the
    // vertices.
    const int32_t verts = forger.At<int32_t>(4 * 7);
    // Vertices are three floats, 12 bytes each: with 10 of them the polygons would start at 100 +
    // 120 = 220. The rounding up to 4 follows Detour's layout and changes nothing for this size.
    const size_t poly = 100 + ((12 * size_t(verts) + 3) & ~size_t{3});
    const std::vector<std::tuple<size_t, uint16_t, const char*>> fields = {
        {poly + 4, 0xffff, "polygon 0 vertex 65535"}, {poly + 16, 0x7fff, "polygon 0 neighbour"}};
    for (const auto& [at, v, says] : fields) {
        EXPECT_FALSE(load(forger.With<uint16_t>(at, v), why)) << says;
        EXPECT_NE(why.find(says), std::string::npos) << why;
    }
    // Byte 30 of a polygon is its corner count; Detour polygons have at most six.
    EXPECT_FALSE(load(forger.With<uint8_t>(poly + 30, 7), why));
    EXPECT_NE(why.find("polygon 0 corners 7"), std::string::npos) << why;
    // The upper two bits of byte 31 hold the polygon's type, and the value 1 there marks an
    // off-mesh connection.
    EXPECT_FALSE(load(forger.With<uint8_t>(poly + 31, 1 << 6), why)) << "an off-mesh connection";
    // A corner far out: the queries' squared distances overflow and find no nearest edge.
    EXPECT_FALSE(load(forger.With<float>(100, 1e30f), why));
    EXPECT_NE(why.find("vertex 0"), std::string::npos) << why;

    // A polygon whose detail triangles flag no edge as its outline: a point off it has no
    // nearest edge, and Detour would read through a null pointer.
    {
        auto align = [](size_t n) { return (n + 3) & ~size_t{3}; };
        const int32_t polys = forger.At<int32_t>(24), links = forger.At<int32_t>(32), details = forger.At<int32_t>(36),
                      detailVerts = forger.At<int32_t>(40);
        // The tile's arrays follow one another: polygons of 32 bytes, links of 12, detail meshes
        // of 12, detail vertices of 12, then detail triangles of 4. Each offset is the one before
        // plus the array's size.
        const size_t meshes = poly + align(32 * size_t(polys)) + align(12 * size_t(links));
        const size_t tris = meshes + align(12 * size_t(details)) + align(12 * size_t(detailVerts));
        Forger inner = forger;
        // The detail record of polygon 0 keeps its first triangle at byte 4 and its triangle count
        // at byte 9.
        const uint32_t first = forger.At<uint32_t>(meshes + 4);
        const uint8_t count = forger.At<uint8_t>(meshes + 9);
        // The fourth byte of a triangle holds its edge flags. Each round forges from the result of
        // the one before, so that all of the polygon's triangles end up cleared together.
        for (uint32_t t = 0; t < count; ++t) inner.bytes = inner.With<uint8_t>(tris + 4 * (first + t) + 3, 0);
        EXPECT_FALSE(load(inner.bytes, why));
        EXPECT_NE(why.find("polygon 0 detail triangles"), std::string::npos) << why;
    }

    // Every word of the tile, for what the names above leave out.
    int refused = 0;
    const size_t tile = forger.bytes.size() - Forger::kHead;
    // Steps through the tile one 32-bit word at a time, putting a single forged value into an
    // otherwise good file on each load.
    for (size_t at = 0; at + 4 <= tile; at += 4)
        for (uint32_t v : {0u, 0xffffffffu, 0x10000u, 0x7f7fffffu, forger.At<uint32_t>(at) + 1}) {
            std::string w;
            if (!load(forger.With<uint32_t>(at, v), w)) ++refused;
        }
    // No exact number is asked for, since some changed words still make a usable mesh; the queries
    // inside load are the real check on those.
    EXPECT_GT(refused, 0);
}

// A world that keeps its navigation meshes in `cache`.
struct World2 {
    explicit World2(const fs::path& cache) : w(WorldSettings{.navCacheDir = cache.string()}) {}
    test::TestWorld w;
    SceneObject* wall = nullptr;
    // Creates the same floor and wall each time, so that every world arrives at the same key.
    // Asking for the mesh at the end makes the system load or build it now, which settles
    // LastOrigin before the caller reads it.
    NavMeshSystem& Build() {
        auto& f = w.Create("Floor");
        f.GetTransform().SetPosition({0, -0.5f, 0});
        f.GetTransform().SetLocalScale({20, 1, 20});
        f.AddComponent<NavWalkable>();
        wall = &w.Create("Wall");
        wall->GetTransform().SetPosition({0, 1, 0});
        wall->GetTransform().SetLocalScale({1, 2, 10});
        wall->AddComponent<NavObstacle>();
        auto& nav = w->System<NavMeshSystem>();
        nav.Mesh();
        return nav;
    }
};

TEST_F(NavCache, TheSystem_ReadsTheMeshItKept_RebuildsWhenAVolumeMoves_AndReplacesADamagedFile) {
    {
        // The first world is gone before the directory is read, so the list shows what it left
        // behind.
        World2 first(dir);
        EXPECT_EQ(first.Build().LastOrigin(), NavMeshSystem::Origin::Built);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one file per set of volumes, nothing left aside";

    World2 second(dir);
    NavMeshSystem& nav = second.Build();
    EXPECT_EQ(nav.LastOrigin(), NavMeshSystem::Origin::Cached);
    // The file list was taken before this move, so files[0] is still the mesh of the unmoved wall,
    // the one the third world will ask for.
    second.wall->GetTransform().SetPosition({2, 1, 0});
    nav.Mesh();
    EXPECT_EQ(nav.LastOrigin(), NavMeshSystem::Origin::Built) << "the moved wall makes another mesh";

    {
        std::fstream f(files[0], std::ios::binary | std::ios::in | std::ios::out);
        // Byte 200 lies past the 32-byte header, in the mesh data, so the key still matches and
        // the damage has to be noticed by the checksum.
        f.seekp(200);
        f.put('\x5a');
    }
    std::vector<std::string> warnings;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    World2 third(dir);
    EXPECT_EQ(third.Build().LastOrigin(), NavMeshSystem::Origin::Built);
    // The sink holds a reference to the local warnings, so it must be taken out before they go out
    // of scope.
    Log::SetSink({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(files[0].string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
    World2 fourth(dir);
    EXPECT_EQ(fourth.Build().LastOrigin(), NavMeshSystem::Origin::Cached) << "the damaged file was replaced";
}

} // namespace

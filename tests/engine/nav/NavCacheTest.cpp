#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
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

NavBox Box(Vec3 min, Vec3 max, bool walkable) {
    NavBox b;
    b.walkable = walkable;
    for (int i = 0; i < 8; ++i) b.corners[i] = {i & 1 ? max.x : min.x, i & 2 ? max.y : min.y, i & 4 ? max.z : min.z};
    return b;
}

// A floor with a wall across its middle, so a path has corners to compare.
const std::vector<NavBox> kLevel = {Box({-10, -1, -10}, {10, 0, 10}, true), Box({-0.5f, 0, -5}, {0.5f, 2, 5}, false)};

struct NavCache : ::testing::Test {
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / ("navcache-" + std::to_string(getpid()) + "-" +
                                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        NavMeshSystem::SetCacheDirectory("");
        fs::remove_all(dir);
    }
};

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
    EXPECT_GT(PathOf(read).size(), 2u) << "the path goes round the wall";
}

TEST_F(NavCache, TheKey_ChangesWithAnyVolumeOrSetting) {
    NavBuildSettings s;
    uint64_t key = NavMesh::KeyOf(kLevel, s);
    std::vector<NavBox> moved = kLevel;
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
    flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x40);
    std::string badSize = bytes;
    // The header: magic, key, checksum (8 bytes each), then the data's size.
    for (int i = 24; i < 28; ++i) badSize[i] = static_cast<char>(0x7f);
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
        ASSERT_TRUE(m.Build(kLevel, s, error));
        int polys = m.PolygonCount();
        EXPECT_FALSE(m.Load(file, c.key, s, error)) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(m.PolygonCount(), polys) << c.name;
        EXPECT_EQ(PathOf(m), PathOf(built)) << c.name << ": the mesh in use is untouched";
    }
    NavMesh m;
    EXPECT_FALSE(m.Load((dir / "missing.bin").string(), key, s, error));
    EXPECT_TRUE(error.empty()) << "a missing file is no problem to report";
}

struct World2 {
    test::TestWorld w;
    SceneObject* wall = nullptr;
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
    NavMeshSystem::SetCacheDirectory(dir.string());
    {
        World2 first;
        EXPECT_EQ(first.Build().LastOrigin(), NavMeshSystem::Origin::Built);
    }
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir)) files.push_back(e.path());
    ASSERT_EQ(files.size(), 1u) << "one file per set of volumes, nothing left aside";

    World2 second;
    NavMeshSystem& nav = second.Build();
    EXPECT_EQ(nav.LastOrigin(), NavMeshSystem::Origin::Cached);
    second.wall->GetTransform().SetPosition({2, 1, 0});
    nav.Mesh();
    EXPECT_EQ(nav.LastOrigin(), NavMeshSystem::Origin::Built) << "the moved wall makes another mesh";

    {
        std::fstream f(files[0], std::ios::binary | std::ios::in | std::ios::out);
        f.seekp(200);
        f.put('\x5a');
    }
    std::vector<std::string> warnings;
    Log::SetSink([&](LogLevel level, std::string_view line) {
        if (level == LogLevel::Warning) warnings.emplace_back(line);
    });
    World2 third;
    EXPECT_EQ(third.Build().LastOrigin(), NavMeshSystem::Origin::Built);
    Log::SetSink({});
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(files[0].string()), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("damaged"), std::string::npos) << warnings[0];
    World2 fourth;
    EXPECT_EQ(fourth.Build().LastOrigin(), NavMeshSystem::Origin::Cached) << "the damaged file was replaced";
}

} // namespace

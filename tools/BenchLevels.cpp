// Makes the larger levels the frame benchmark plays, from the shipped Level1: the decor props
// repeated N times, extra hiding spots, resting boxes, and extra seekers walking lanes of their
// own. The output is a data folder whose scenes/ holds the generated levels and whose other
// folders are the source's (hard-linked), so the levels load exactly as the shipped one does.
//
//   bench-levels SOURCE_DATA_DIR OUT_DATA_DIR
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

json* FindRoot(json& scene, const std::string& name) {
    for (json& o : scene["objects"])
        if (o.value("name", "") == name) return &o;
    return nullptr;
}

// Ids are unique per scene: a copy's ids and the references to them inside the copy get a suffix.
void Suffix(json& node, const std::string& suffix) {
    if (node.is_object()) {
        for (auto& [key, value] : node.items()) {
            if (key == "id" && value.is_string()) value = value.get<std::string>() + suffix;
            else Suffix(value, suffix);
        }
    } else if (node.is_array()) {
        for (json& v : node) Suffix(v, suffix);
    }
}

void Shift(json& object, double dx, double dz) {
    json p = object.value("position", json::array({0, 0, 0}));
    p[0] = p[0].get<double>() + dx;
    p[2] = p[2].get<double>() + dz;
    object["position"] = p;
}

// Copies of the decor behind the camera, row after row away from the street: more objects to
// carry, none of them in view or on the walkable ground.
json PropsTimes(json scene, int times) {
    json& decor = *FindRoot(scene, "Decor");
    json originals = decor["children"];
    for (int k = 1; k < times; ++k) {
        for (json copy : originals) {
            copy["name"] = copy["name"].get<std::string>() + "_" + std::to_string(k);
            // Off the ground an obstacle cuts nothing; it would only widen the mesh's grid.
            json kept = json::array();
            for (json& c : copy["components"])
                if (c.value("type", "") != "NavObstacle") kept.push_back(c);
            copy["components"] = kept;
            // Rows 80 m apart keep the hundredth copy inside the bound every position has.
            Shift(copy, 0, -40.0 - 80.0 * k);
            decor["children"].push_back(copy);
        }
    }
    return scene;
}

// Hiding spots beside the street past the gate, each a trigger with its disguises.
json ExtraSpots(json scene, int count) {
    json source = *FindRoot(scene, "HideSpot1");
    for (int k = 0; k < count; ++k) {
        json copy = source;
        std::string suffix = "_x" + std::to_string(k);
        Suffix(copy, suffix);
        copy["name"] = "ExtraSpot" + std::to_string(k);
        copy["tag"] = "Untagged";
        for (json& c : copy["components"])
            if (c.value("type", "") == "HidePosition") {
                c["hideIndex"] = 0;
                for (json& t : c["transforms"]) t = t.get<std::string>() + suffix;
                c["showEffect"] = "#spotBurst1" + suffix + "/ParticleEmitter";
            }
        copy["position"] = {k % 2 ? 6.5 : -6.5, 0, 2.0 + 3.0 * (k / 2)};
        scene["objects"].push_back(copy);
    }
    return scene;
}

// A solid floor and boxes resting on it in a grid, stacked up to three high: they settle and
// fall asleep within the first seconds.
json Boxes(json scene, int count) {
    scene["objects"].push_back({{"name", "BoxFloor"},
                                {"position", {0, -0.5, 140}},
                                {"components", {{{"type", "BoxCollider"}, {"size", {200, 1, 100}}}}}});
    for (int k = 0; k < count; ++k) {
        int col = k % 20, row = (k / 20) % 20, layer = k / 400;
        scene["objects"].push_back(
            {{"name", "Box" + std::to_string(k)},
             {"position", {-19.0 + 2.0 * col, 0.5 + 1.0 * layer, 110.0 + 2.0 * row}},
             {"components",
              {{{"type", "RigidBody"}, {"mass", 1}},
               {{"type", "BoxCollider"}},
               {{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", "assets/materials/wood.json"}}}}});
    }
    return scene;
}

// Seekers in a grid behind the first, each patrolling its own copy of the route: neighbours'
// radars overlap, so every seeker has a few trigger pairs, never the whole crowd.
json Seekers(json scene, int count) {
    json seeker = *FindRoot(scene, "Seeker");
    json route = *FindRoot(scene, "SeekerRoute");
    for (int k = 0; k < count; ++k) {
        double dx = -2.0 * (1 + k % 10), dz = -2.0 * (k / 10);
        std::string suffix = "_s" + std::to_string(k);
        json lane = route;
        lane["name"] = "SeekerRoute" + suffix;
        Suffix(lane, suffix);
        for (json& t : lane["children"]) Shift(t, dx, dz);
        json copy = seeker;
        copy["name"] = "Seeker" + suffix;
        Suffix(copy, suffix);
        Shift(copy, dx, dz);
        for (json& c : copy["components"])
            if (c.value("type", "") == "EnemyController") {
                for (json& t : c["targets"]) t = t.get<std::string>() + suffix;
                for (json& t : c["catchPos"]) t = t.get<std::string>() + suffix;
            }
        scene["objects"].push_back(lane);
        scene["objects"].push_back(copy);
    }
    return scene;
}

bool Write(const fs::path& path, const json& scene) {
    std::ofstream out(path);
    out << scene.dump(1) << '\n';
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench-levels SOURCE_DATA_DIR OUT_DATA_DIR\n");
        return 2;
    }
    fs::path src = argv[1], out = argv[2];
    fs::path level = src / "scenes" / "Level1.json";
    std::ifstream in(level);
    json base = json::parse(in, nullptr, false);
    if (base.is_discarded() || !base.contains("objects") || !FindRoot(base, "Decor") || !FindRoot(base, "Seeker") ||
        !FindRoot(base, "SeekerRoute") || !FindRoot(base, "HideSpot1")) {
        std::fprintf(stderr, "bench-levels: %s: not the level these copies are made from\n", level.c_str());
        return 2;
    }
    std::error_code ec;
    fs::create_directories(out / "scenes", ec);
    // Hard links where the file system has them: the game refuses a link out of its data folder.
    for (const char* dir : {"assets", "resources", "localisation"}) {
        fs::path copy = out / dir;
        fs::remove_all(copy, ec);
        fs::copy(src / dir, copy, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec) {
            fs::remove_all(copy, ec);
            fs::copy(src / dir, copy, fs::copy_options::recursive, ec);
        }
        if (ec) {
            std::fprintf(stderr, "bench-levels: %s: %s\n", copy.c_str(), ec.message().c_str());
            return 1;
        }
    }
    struct Made {
        std::string name;
        json scene;
    };
    std::vector<Made> levels = {{"Level1", base}};
    for (int n : {3, 10, 100}) levels.push_back({"Props" + std::to_string(n), PropsTimes(base, n)});
    levels.push_back({"Spots30", ExtraSpots(base, 30)});
    for (int n : {10, 100, 1000}) levels.push_back({"Boxes" + std::to_string(n), Boxes(base, n)});
    for (int n : {10, 30, 100, 300}) levels.push_back({"Seekers" + std::to_string(n), Seekers(base, n)});
    for (const Made& m : levels)
        if (!Write(out / "scenes" / (m.name + ".json"), m.scene)) {
            std::fprintf(stderr, "bench-levels: cannot write %s\n", (out / "scenes" / (m.name + ".json")).c_str());
            return 1;
        }
    return 0;
}

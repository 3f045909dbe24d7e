/*
 * Prepares a data folder for a test and edits scenes as parsed JSON: a shipped scene can be read,
 * changed through the pointers the finders return, and written out again. ScratchDataDir comes
 * before WriteScene, which does not create the scenes folder itself.
 */
#include "support/ScratchData.h"

#include <fstream>
#include <sstream>

namespace hs::test {
namespace fs = std::filesystem;

fs::path ScratchDataDir(const std::string& name) {
    fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "scratch-data" / name;
    fs::remove_all(dir);
    fs::create_directories(dir / "scenes");
    // Hard-linked where the file system can: the game refuses a link out of its data folder.
    for (const char* sub : {"resources", "assets", "localisation"}) {
        std::error_code ec;
        // A linked file shares its contents with the shipped one, so writing into it in place
        // would change the shipped data too.
        fs::copy(fs::path(HS_TEST_DATA_DIR) / sub, dir / sub, fs::copy_options::recursive | fs::copy_options::create_hard_links, ec);
        if (ec) {
            // What a failed attempt left behind goes first, because a plain copy reports an error
            // on a file that already exists.
            fs::remove_all(dir / sub);
            fs::copy(fs::path(HS_TEST_DATA_DIR) / sub, dir / sub, fs::copy_options::recursive);
        }
    }
    return dir;
}

Json ShippedScene(const std::string& name) {
    std::ifstream in(fs::path(HS_TEST_DATA_DIR) / "scenes" / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

fs::path WriteScene(const fs::path& dataDir, const std::string& name, const Json& scene) {
    fs::path file = dataDir / "scenes" / (name + ".json");
    std::ofstream(file) << scene.dump(1);
    return file;
}

namespace {
Json* FindIn(Json& list, const std::string& name) {
    if (!list.is_array()) return nullptr;
    for (Json& o : list) {
        // Depth first: an object's whole subtree is searched before its next sibling, which
        // decides between duplicate names.
        if (o.value("name", std::string()) == name) return &o;
        if (o.contains("children"))
            if (Json* found = FindIn(o["children"], name)) return found;
    }
    return nullptr;
}
} // namespace

Json* FindObject(Json& scene, const std::string& name) { return FindIn(scene["objects"], name); }

Json* FindComponent(Json& object, const std::string& type) {
    if (!object.contains("components")) return nullptr;
    for (Json& c : object["components"])
        if (c.value("type", std::string()) == type) return &c;
    return nullptr;
}

} // namespace hs::test

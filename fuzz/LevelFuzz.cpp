// Feeds arbitrary text to the short level format's reader as a .level file; a level it takes is
// made into a scene with the shipped base and that scene is put through the data loader's
// checks, as level-gen and then the game would. Problems listed are the expected outcome of a
// bad file; a crash, a hang, a leak or undefined behaviour is a fault.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LevelFile.h"
#include "LevelScene.h"
#include "engine/data/DataLoader.h"

#ifndef HS_FUZZ_DATA_DIR
#error "HS_FUZZ_DATA_DIR names the data folder the levels are made against"
#endif

namespace {

const hs::levels::Json& Base() {
    static const hs::levels::Json base = [] {
        std::ifstream in(HS_FUZZ_DATA_DIR "/levels/base.json");
        std::stringstream text;
        text << in.rdbuf();
        return hs::levels::Json::parse(text.str());
    }();
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    hs::levels::LevelSpec level;
    std::vector<std::string> problems;
    if (!hs::levels::Parse("fuzz.level", text, level, problems)) {
        if (problems.empty()) __builtin_trap();  // a refusal always says why
        return 0;
    }
    hs::levels::Json scene = hs::levels::BuildScene(level, Base(), HS_FUZZ_DATA_DIR, problems);
    if (!problems.empty()) return 0;
    if (scene.is_null() || scene.empty()) __builtin_trap();  // nothing made and nothing said
    hs::DataLoader loader(HS_FUZZ_DATA_DIR);
    std::vector<std::string> checked;
    loader.CheckText("scenes/fuzz.json", hs::levels::SceneText(scene), checked);
    return 0;
}

#pragma once
// The shipped level loaded headless and played by the bot, frame by frame, for the tests that
// watch what the level's own data does over a run.
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/platform/Display.h"

namespace hs::test {

class BotLevel {
public:
    // Loads a shipped level on a screen of the given size (the display's default when 0).
    bool Load(int width = 0, int height = 0, const std::string& level = "Level1") {
        SceneLoader::Install(world);
        if (width > 0 && height > 0) world.System<Display>().SetSize(width, height);
        return world.LoadSceneNow(level);
    }
    void Play(std::vector<app::BotChoice> plan) { bot = std::make_unique<app::Bot>(world, std::move(plan)); }
    void Frame() {
        if (bot) bot->BeforeFrame();
        world.Step(1.0f / 60.0f);
        if (bot) bot->AfterFrame();
    }
    bool StepUntil(const std::function<bool()>& done, float seconds = 90) {
        for (int i = 0; i < seconds * 60 && !done(); ++i) Frame();
        return done();
    }
    SceneObject& Get(const std::string& path) {
        SceneObject* o = world.Find(path);
        if (!o) throw std::runtime_error("no " + path + " in the level");
        return *o;
    }

    World world{WorldSettings{.dataDir = HS_TEST_DATA_DIR}};
    std::unique_ptr<app::Bot> bot;
};

} // namespace hs::test

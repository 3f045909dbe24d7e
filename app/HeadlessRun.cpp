/*
 * Runs one level, or a whole campaign, with a Bot as the player and a fixed 1/60 s per frame, and
 * turns the result into an exit status. Each pass of a loop is BeforeFrame, Step, AfterFrame, then
 * the question whether the run must end early. The scene loader is installed before a scene is
 * loaded, and sound capture and the bot start only once the load has succeeded. Status 2 stands
 * for a level or campaign that could not be set up; an unwritable sound file gives 1.
 */
#include "app/HeadlessRun.h"

#include <filesystem>
#include <memory>

#include "app/AudioOut.h"
#include "app/Bot.h"
#include "app/CampaignStart.h"
#include "app/LookBot.h"
#include "app/RunEnd.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/data/DataLoader.h"
#include "engine/data/SceneLoader.h"
#include "game/core/CampaignPlay.h"
#include "game/core/GameManager.h"
#include "game/core/LevelRewards.h"

namespace hs::app {

const char* AutoplayName(Autoplay a) {
    switch (a) {
        case Autoplay::Right: return "right";
        case Autoplay::Wrong: return "wrong";
        case Autoplay::None: return "none";
        case Autoplay::Random: return "random";
        case Autoplay::Look: return "look";
        case Autoplay::Off: break;
    }
    return "off";
}

namespace {

constexpr const char* kDefaultLevel = "Level1";
constexpr float kFrameTime = 1.0f / 60.0f;
// Without --frames a level gets this long to reach its outcome.
constexpr long kDefaultFrames = 60L * 120;
// After the outcome: time for the vehicle to drive off and the result page to come in.
constexpr long kFramesAfterOutcome = 180;

// The bot plays the campaign from its first level, pressing NEXT on every success page, with one
// line per level; the player's progress is neither read nor written. Status 0 only when every
// level was escaped; a catch ends the run.
int RunCampaign(const Options& options, const WorldSettings& settings, std::ostream& out, std::ostream& err) {
    const uint64_t seed = settings.seed;
    const std::filesystem::path dataDir = settings.dataDir;
    World world(settings);
    SceneLoader::Install(world);
    std::string error;
    std::string first = BeginCampaign(world, dataDir, {}, error);
    if (first.empty()) {
        err << "hideseek: --campaign: " << error << "\n";
        return 2;
    }
    CampaignPlay& campaign = *CampaignPlay::Of(world);
    const int count = static_cast<int>(campaign.Levels().size());
    if (!world.LoadSceneNow(first)) {
        err << "hideseek: --campaign: level " << first << " cannot be loaded (its problems are listed above)\n";
        return 2;
    }
    // The mix of the whole campaign, level after level, as one file.
    AudioOut audioOut;
    if (!audioOut.Start(world, options.audioOut, err)) return 1;
    out << "campaign of " << count << " levels, seed " << seed << ", autoplay " << AutoplayName(options.autoplay) << "\n";
    // The play-by-play is printed only with the verbose option; otherwise the output is the lines
    // written here.
    Bot bot(world, BotPlanFor(options.autoplay), options.verbose ? &out : nullptr);
    // Without this the bot would stay on the first success page until the frame limit.
    bot.pressNext = true;
    int escaped = 0, stars = 0, coins = 0, number = campaign.LevelNumber();
    bool said = false;
    // The level being counted. The loop learns that another level has been loaded when the current
    // controller is no longer this one.
    Ref<GameManager> level = GameManager::_instance;
    // Twice the default length for each level, shared by all of them: 3 levels give 7200 * 3 * 2 =
    // 43200 frames, or 12 minutes of game time. A given --frames covers the whole campaign, not
    // each level.
    long limit = options.frames.value_or(kDefaultFrames * count * 2);
    for (long f = 0; f < limit; ++f) {
        bot.BeforeFrame();
        world.Step(kFrameTime);
        bot.AfterFrame();
        if (RunMustEnd(world)) {
            // The result is not used: the reason for the early end decides the exit status.
            audioOut.Finish(err);
            return EndedRunStatus(world, err);
        }
        if (GameManager::_instance != level) {
            // NEXT was pressed: the following level (or, after the last, the first again) runs.
            if (campaign.JustCompleted()) break;
            level = GameManager::_instance;
            number = campaign.LevelNumber();
            said = false;
        }
        // Each level is told once. While said is set the loop keeps stepping, which gives the bot
        // the time to press NEXT.
        if (said || bot.Outcome().empty()) continue;
        said = true;
        char line[160];
        if (bot.Outcome() == "escaped") {
            ++escaped;
            std::snprintf(line, sizeof line, "level %d %s: escaped %.1f s", number, campaign.CurrentLevel().c_str(),
                          static_cast<double>(bot.OutcomeSeconds()));
        } else {
            std::snprintf(line, sizeof line, "level %d %s: caught at stage %d", number, campaign.CurrentLevel().c_str(),
                          bot.OutcomeStage());
        }
        out << line << "\n";
        // The bot presses NEXT only after an escape, so going on after a catch would just use up
        // the frames.
        if (bot.Outcome() != "escaped") break;
        // What the win paid, on a line of its own, for levels that pay.
        if (const LevelRewards* rewards = level ? level->rewards.Get() : nullptr) {
            stars += rewards->Stars();
            // Added before the line is written, so the total includes this level: wins of 30 and
            // 20 coins end with "50 coins in all".
            coins += rewards->LevelCoins();
            std::snprintf(line, sizeof line, "  +%d coins, %d of 3 stars; %d coins in all", rewards->LevelCoins(), rewards->Stars(), coins);
            out << line << "\n";
        }
    }
    // A catch and a frame limit reached too soon both arrive here with fewer escapes than levels.
    if (escaped == count) out << "campaign complete: " << count << " of " << count << " levels escaped\n";
    else out << "campaign not complete: " << escaped << " of " << count << " levels escaped\n";
    // The most that could be earned is three stars per escaped level, so two escapes are counted
    // out of 6.
    if (coins > 0 || stars > 0) out << "earned " << coins << " coins and " << stars << " of " << 3 * escaped << " stars\n";
    // A sound file that could not be written takes precedence over the campaign's own result.
    if (int written = audioOut.Finish(err); written != 0) return written;
    return escaped == count ? 0 : 1;
}

} // namespace

// One entry is enough, since the bot repeats the last one for later stages. Off gives an empty
// plan, with which the bot only watches.
std::vector<BotChoice> BotPlanFor(Autoplay a) {
    switch (a) {
        case Autoplay::Right: return {BotChoice::Right};
        case Autoplay::Wrong: return {BotChoice::Wrong};
        case Autoplay::None: return {BotChoice::None};
        case Autoplay::Random: return {BotChoice::Random};
        case Autoplay::Look: return {BotChoice::Look};
        case Autoplay::Off: break;
    }
    return {};
}

std::string LevelFromOption(const std::string& asked, const std::filesystem::path& dataDir, std::string& error) {
    namespace fs = std::filesystem;
    std::string level = asked.empty() ? kDefaultLevel : asked;
    // A path given on the command line may name the file from where the program was started.
    std::error_code ec;
    // Only something that is a file as seen from the current folder is made relative to the data
    // folder; any other text goes to the loader unchanged.
    if (fs::is_regular_file(level, ec)) {
        // Both paths are made canonical first, so links and dots do not disturb the comparison.
        // With the data folder /d, /d/x/../L.json becomes L.json, while /e/L.json becomes
        // ../e/L.json and is refused for its leading "..".
        fs::path rel = fs::relative(fs::weakly_canonical(level, ec), fs::weakly_canonical(dataDir, ec), ec);
        if (ec || rel.empty() || *rel.begin() == "..") {
            error = "--level " + level + ": the scene file must lie under the data folder " + dataDir.string();
            return {};
        }
        level = rel.generic_string();
    }
    DataLoader loader(dataDir.string());
    std::string relative;
    if (!loader.Resolve(level, DataLoader::Kind::Scene, relative, error)) {
        error = "--level " + level + ": " + error;
        return {};
    }
    // Tested on the resolved path, so that a well-formed name with no file behind it gets a
    // message showing where it was looked for.
    if (!fs::is_regular_file(loader.FullPath(relative), ec)) {
        error = "--level " + level + ": no such level (" + loader.FullPath(relative) + ")";
        return {};
    }
    // The name goes back as asked, or relative to the data folder when a file was given; the
    // resolved path served only for the checks.
    return level;
}

std::string LevelOutcome() {
    GameManager* gm = GameManager::_instance.Get();
    if (!gm) return {};
    // Failure comes first, in the same order as in the bot, so the two agree if both flags are
    // set.
    if (gm->isGameFailed) return "caught";
    if (gm->isGameSucceeded) return "escaped";
    return {};
}

int ExpectedOutcomeStatus(const Options& options, const std::string& outcome, std::ostream& err) {
    // With nothing expected, any outcome passes, and so does having none.
    if (options.expect.empty() || outcome == options.expect) return 0;
    err << "hideseek: --expect " << options.expect << ": the level "
        << (outcome.empty() ? std::string("had no outcome") : "ended " + outcome) << "\n";
    return kUnexpectedOutcomeStatus;
}

int RunHeadless(const Options& options, const WorldSettings& settings, std::ostream& out, std::ostream& err,
                const HeadlessHooks& hooks) {
    std::string error;
    // Branches off before the level is looked up: --level, --expect and the hooks play no part in
    // a campaign.
    if (options.campaign) return RunCampaign(options, settings, out, err);
    std::string level = LevelFromOption(options.level, settings.dataDir, error);
    if (level.empty()) {
        err << "hideseek: " << error << "\n";
        return 2;
    }
    const uint64_t seed = settings.seed;
    // Declared before the sound and the bot, and so destroyed after them; AudioOut's destructor
    // may still reach into the world.
    World world(settings);
    SceneLoader::Install(world);
    if (!world.LoadSceneNow(level)) {
        err << "hideseek: --level " << level << ": the level cannot be loaded (its problems are listed above)\n";
        return 2;
    }
    AudioOut audioOut;
    if (!audioOut.Start(world, options.audioOut, err)) return 1;
    out << "level " << level << ", seed " << seed << ", autoplay " << AutoplayName(options.autoplay) << "\n";
    Bot bot(world, BotPlanFor(options.autoplay), &out);
    // The bot that looks sees the picture at the window size asked, a phone's by default.
    std::unique_ptr<LookBot> eyes;
    if (options.autoplay == Autoplay::Look) {
        eyes = std::make_unique<LookBot>(options.size ? options.size->first : 540, options.size ? options.size->second : 960);
        // A bot that cannot see would let each stage pass without a tap, so the run stops here
        // instead.
        if (!eyes->Ready(error)) {
            err << "hideseek: --autoplay look: no picture to look at: " << error << "\n";
            return 1;
        }
        // The display takes the size the eyes report, so that the screen laid out and the picture
        // looked at have the same dimensions.
        world.System<Display>().SetSize(eyes->Width(), eyes->Height());
        // The bot only borrows this pointer, so eyes has to last for as long as frames are played.
        bot.eyes = eyes.get();
    }
    // Called once everything is set up and before the first step, the last chance to change the
    // world ahead of frame 1.
    if (hooks.ready) hooks.ready(world);
    long frames = options.frames.value_or(kDefaultFrames);
    // Starts at -1 so that the frame with the outcome counts as 0 and 180 more follow, three
    // seconds of game time.
    long afterOutcome = -1;
    bool ended = false;
    for (long f = 0; f < frames && !ended; ++f) {
        bot.BeforeFrame();
        world.Step(kFrameTime);
        bot.AfterFrame();
        if (hooks.afterFrame) hooks.afterFrame(world, f + 1);
        ended = RunMustEnd(world);
        // With --frames given the run goes on to that length whatever the outcome, unless it must
        // end early.
        if (!options.frames && !bot.Outcome().empty() && ++afterOutcome >= kFramesAfterOutcome) break;
    }
    if (ended) {
        // The sound written so far is a whole file of its own.
        audioOut.Finish(err);
        return EndedRunStatus(world, err);
    }
    out << "result: " << (bot.Outcome().empty() ? "none" : bot.Outcome()) << " after " << world.GetTime().frameCount
        << " frames\n";
    int written = audioOut.Finish(err);
    // A failed sound file is returned before --expect is looked at, so its status is the one seen
    // when both go wrong.
    if (written != 0) return written;
    return ExpectedOutcomeStatus(options, bot.Outcome(), err);
}

} // namespace hs::app

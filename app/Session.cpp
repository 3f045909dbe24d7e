#include "app/Session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>

#include "app/AudioOut.h"
#include "app/Bot.h"
#include "app/CampaignStart.h"
#include "app/HeadlessRun.h"
#include "app/InputTape.h"
#include "app/PageProbe.h"
#include "app/Paths.h"
#include "app/Screenshot.h"
#include "app/WindowRun.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSystem.h"
#include "engine/platform/Display.h"
#include "engine/render/FontAtlas.h"
#include "engine/services/Analytics.h"
#include "engine/services/Localisation.h"
#include "engine/services/Social.h"
#include "game/core/GameManager.h"

namespace hs::app {
namespace fs = std::filesystem;

namespace {

constexpr float kHeadlessFrameTime = 1.0f / 60.0f;
constexpr long kHeadlessFrameLimit = 60L * 180;
constexpr long kFramesAfterOutcome = 180;  // the vehicle drives off, the result page comes in

// Runs several taps in order; the bot is driven through one too, so every loop (window,
// offscreen, headless) plays the same way.
class TapChain : public FrameTap {
public:
    void Add(FrameTap* t) {
        if (t) taps_.push_back(t);
    }
    bool Empty() const { return taps_.empty(); }
    float BeforeFrame(World& w, float dt) override {
        for (FrameTap* t : taps_) dt = t->BeforeFrame(w, dt);
        return dt;
    }
    void FrameBegun(World& w) override {
        for (FrameTap* t : taps_) t->FrameBegun(w);
    }

private:
    std::vector<FrameTap*> taps_;
};

// The bot looks at a frame's results at the start of the next one, then queues its input.
class BotTap : public FrameTap {
public:
    explicit BotTap(Bot& bot) : bot_(bot) {}
    float BeforeFrame(World&, float dt) override {
        if (stepped_) bot_.AfterFrame();
        stepped_ = true;
        bot_.BeforeFrame();
        return dt;
    }
    void Finish() {
        if (stepped_) bot_.AfterFrame();
        stepped_ = false;
    }

private:
    Bot& bot_;
    bool stepped_ = false;
};

// Log lines go to the terminal and to a log file under the state directory.
class LogFile {
public:
    explicit LogFile(const fs::path& dir) {
        if (dir.empty()) return;
        file_.open(dir / "hideseek.log", std::ios::trunc);
        if (!file_) return;
        Log::SetSink([this](LogLevel level, std::string_view line) {
            static const char* names[] = {"verbose", "info", "warning", "error"};
            file_ << names[static_cast<int>(level)] << ": " << line << '\n';
            file_.flush();
            if (level >= LogLevel::Info || Log::IsVerbose()) std::cerr << line << '\n';
        });
    }
    ~LogFile() {
        if (file_.is_open()) Log::SetSink({});
    }

private:
    std::ofstream file_;
};

// What the world's frames reach, held on the heap: a browser's loop runs on after RunGame
// has returned.
struct RunState {
    std::unique_ptr<LogFile> logFile;
    std::unique_ptr<World> world;
    TapChain taps;
    std::unique_ptr<InputReplayer> replayer;
    std::unique_ptr<Bot> bot;
    std::unique_ptr<BotTap> botTap;
    std::unique_ptr<InputRecorder> recorder;
    ~RunState() {
        if (world) world->SetFrameTap(nullptr);
    }
};

bool InHidePhase(World& world) {
    GameManager* gm = GameManager::_instance.Get();
    return gm && gm->gameUI && gm->gameUI->ActiveInHierarchy();
}

} // namespace

void ConnectWindowToSocial(World& world) {
    world.System<Display>().AddVisibilityListener([&world](bool shown) { Social::Of(world).SetGameShown(shown); });
}

int RunGame(const Options& given) {
    Options o = given;
    Log::SetVerbose(o.verbose);
    std::string error;
    fs::path dataDir = FindDataDir(o.dataDir, error);
    if (dataDir.empty()) {
        std::cerr << "hideseek: " << error << "\n";
        return 2;
    }
    fs::path stateDir = StateDir(o.stateDir);
    if (stateDir.empty() && !o.stateDir.empty()) {
        std::cerr << "hideseek: --state-dir: '" << o.stateDir << "' cannot be created\n";
        return 2;
    }
    std::optional<Tape> tape;
    if (!o.replay.empty()) {
        tape = ReadTape(o.replay, error);
        if (!tape) {
            std::cerr << "hideseek: --replay " << error << "\n";
            return 2;
        }
        if (o.level.empty()) o.level = tape->level;
        if (!o.seed) o.seed = tape->seed;
    }

    bool windowed = !o.headless && WindowAvailable();
    bool fallback = !o.headless && !windowed;
    bool hidePhaseShot = false;  // the fallback's own screenshot, named after the hide phase
    if (fallback) {
        // The play command must show the game anywhere: with no display the bot plays it through
        // to the escape and a screenshot of the first hide phase shows what it looked like.
        o.headless = true;
        if (o.autoplay == Autoplay::Off && !tape) o.autoplay = Autoplay::Right;
        if (o.screenshot.empty() && !stateDir.empty()) {
            std::error_code ec;
            fs::create_directories(stateDir / "screenshots", ec);
            o.screenshot = (stateDir / "screenshots" / "hide-phase.png").string();
            hidePhaseShot = true;
        }
    }

    // Every run, the plain headless one too, speaks the asked language and keeps its log and
    // analytics under the state directory.
    auto state = std::make_shared<RunState>();
    state->logFile = std::make_unique<LogFile>(stateDir);
    Log::Verbose("data folder: ", dataDir.string());
    Localisation::SetDataDirectory(dataDir.string());
    FontAtlas::SetFontDirectory((dataDir / "fonts").string());
    if (!o.lang.empty()) {
        Localisation::SetLanguage(o.lang);
        // Asked now so that a language with no table is said once at the start, not whenever
        // a first text happens to be shown.
        Localisation::CurrentLanguage();
    }
    if (!stateDir.empty()) Analytics::SetOutputPath((stateDir / "analytics.jsonl").string());
    // Navigation meshes built once are read back on the next start with the same volumes.
    if (!stateDir.empty() && NavMesh::SupportsCache()) NavMeshSystem::SetCacheDirectory((stateDir / "navmesh").string());

    if (o.resetProgress) {
        if (!ResetProgress(ProgressPath(), error)) {
            std::cerr << "hideseek: " << error << "\n";
            return 2;
        }
        std::cout << "progress reset: the campaign starts over at level 1\n";
    }

    // The plain headless bot run keeps its own loop (the scenario tests use it as well).
    if (o.headless && o.screenshot.empty() && o.record.empty() && !tape) {
        return RunHeadless(o, std::cout, std::cerr);
    }

    // A player's game with a window is the campaign, from where the player got to, unless a
    // level is asked for; the bot's runs play it from the first level and keep no progress.
    bool campaign = o.campaign || (o.level.empty() && windowed && !tape);
    std::string level = campaign ? std::string("campaign") : LevelFromOption(o.level, dataDir, error);
    if (level.empty()) {
        std::cerr << "hideseek: " << error << "\n";
        return 2;
    }
    // Said once the level is known to be good, so a bad --level stays a one-line error.
    if (fallback)
        std::cerr << "hideseek: no display; a bot plays the level headless instead"
                  << (o.autoplay == Autoplay::Right ? ", tapping the right card at each stage" : "") << "\n";
    uint64_t seed = o.seed ? *o.seed : (o.headless ? 1 : std::random_device{}());
    Random::Seed(seed);

    // A window plays through the sound card when there is one; headless runs render each
    // frame's samples on the loopback device, so they stay deterministic.
    // A window run whose mix is written mixes offscreen too and streams that mix to the sound
    // card: the card plays on a clock of its own, which no file could follow sample for sample.
    AudioSystem::SetOutput(!windowed ? AudioOutput::Loopback
                           : o.audioOut.empty() ? AudioOutput::Device : AudioOutput::LoopbackAndDevice);
    state->world = std::make_unique<World>();
    World& world = *state->world;
    Resources::Of(world).SetDataDir(dataDir.string());
    SceneLoader::Install(world, dataDir.string());
    ConnectWindowToSocial(world);
    if (o.size) world.System<Display>().SetSize(o.size->first, o.size->second);
    if (campaign && (level = BeginCampaign(world, dataDir, windowed ? ProgressPath() : fs::path(), error)).empty()) {
        std::cerr << "hideseek: --campaign: " << error << "\n";
        return 2;
    }
    if (!world.LoadSceneNow(level)) {
        std::cerr << "hideseek: --level " << level << ": the level cannot be loaded (its problems are listed above)\n";
        return 2;
    }

    TapChain& taps = state->taps;
    std::unique_ptr<InputReplayer>& replayer = state->replayer;
    if (tape) {
        replayer = std::make_unique<InputReplayer>(*tape);
        taps.Add(replayer.get());
    }
    std::unique_ptr<Bot>& bot = state->bot;
    std::unique_ptr<BotTap>& botTap = state->botTap;
    // A replay's bot only watches, so the replay prints the play-by-play of the recorded run.
    if (o.autoplay != Autoplay::Off || tape) {
        bot = std::make_unique<Bot>(world, tape ? std::vector<BotChoice>{} : BotPlanFor(o.autoplay), &std::cout);
        botTap = std::make_unique<BotTap>(*bot);
        taps.Add(botTap.get());
    }
    std::unique_ptr<InputRecorder>& recorder = state->recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<InputRecorder>(o.record, seed, level);
        if (!recorder->Ok()) {
            std::cerr << "hideseek: --record " << recorder->Error() << "\n";
            return 1;
        }
        taps.Add(recorder.get());
    }
    AudioOut audioOut;
    if (!audioOut.Start(world, o.audioOut, std::cerr)) return 1;
    if (!taps.Empty()) world.SetFrameTap(&taps);
    auto outcome = [&] { return bot ? bot->Outcome() : std::string(); };
    int status = 0;

    if (windowed) {
        WindowRunOptions wo;
        wo.frames = o.frames ? *o.frames : (replayer ? static_cast<long>(replayer->FrameCount()) : -1);
        wo.screenshotPath = o.screenshot;
        wo.screenshotFrame = o.screenshotFrame.value_or(-1);
        if (o.size) {
            wo.width = o.size->first;
            wo.height = o.size->second;
        }
        wo.fullscreen = o.fullscreen;
        // In a browser the bot keeps the headless run's fixed frames, so its play-by-play from
        // the page's address is the terminal's for the same seed.
        if (LoopOutlivesRun() && bot) wo.fixedStep = kHeadlessFrameTime;
        // A phone's browser draws the world at the resolution that holds the display's refresh
        // and plays slow frames as several steps; the desktop's window (and its screenshots)
        // keep the full resolution and one step a frame.
        wo.sceneScale = wo.keepRealTime = LoopOutlivesRun();
        ExposeToPage(world);
        status = RunWindow(world, wo, state);
        if (LoopOutlivesRun()) return status;
        if (status == 0) status = ExpectedOutcomeStatus(o, LevelOutcome(), std::cerr);
    } else {
        // Headless: fixed frame time; stop at --frames, at the end of a replay, or once the
        // bot's level has settled after its outcome.
        std::cout << "level " << level << ", seed " << seed;
        if (bot && !tape) std::cout << ", autoplay " << AutoplayName(o.autoplay);
        std::cout << "\n";
        int width = o.size ? o.size->first : Display::kDefaultWidth;
        int height = o.size ? o.size->second : Display::kDefaultHeight;
        world.System<Display>().SetSize(width, height);
        long limit = o.frames ? *o.frames : (replayer ? static_cast<long>(replayer->FrameCount()) : kHeadlessFrameLimit);
        long shotAt = o.screenshotFrame.value_or(-1);
        bool shot = o.screenshot.empty();
        long afterOutcome = -1, hideFrames = 0;
        for (long f = 1; f <= limit; ++f) {
            world.Step(kHeadlessFrameTime);
            // The bot reads the frame's results now, as the plain headless run's bot does, so a
            // screenshot leaves the run's frames as they were.
            if (botTap) botTap->Finish();
            // Without a frame given, the shot is of the first hide phase, half a second in.
            bool due = shotAt > 0 ? f == shotAt : (InHidePhase(world) && ++hideFrames == 30);
            if (!shot && due) {
                if (!RenderScreenshot(world, width, height, o.screenshot, error)) {
                    std::cerr << "hideseek: --screenshot " << o.screenshot << ": " << error << "\n";
                    status = 1;
                } else {
                    std::cout << "screenshot: " << o.screenshot << "\n";
                }
                shot = true;
            }
            if (!o.frames && !replayer && !outcome().empty() && ++afterOutcome >= kFramesAfterOutcome) break;
            // A tape that can no longer be written makes the rest of the run pointless.
            if (recorder && !recorder->Ok()) break;
        }
        if (!shot && shotAt > 0) {
            // The asked frame was never reached: a picture of another frame would pass for it.
            std::cerr << "hideseek: --at-frame " << shotAt << ": the run ended after " << world.GetTime().frameCount
                      << " frames; no screenshot written\n";
            status = 1;
        } else if (!shot && hidePhaseShot) {
            // The shot named after the hide phase is of one or of nothing.
            std::cout << "screenshot: none, the run stopped before the first hide phase\n";
        } else if (!shot) {
            if (RenderScreenshot(world, width, height, o.screenshot, error)) std::cout << "screenshot: " << o.screenshot << "\n";
            else {
                std::cerr << "hideseek: --screenshot " << o.screenshot << ": " << error << "\n";
                status = 1;
            }
        }
        if (botTap) botTap->Finish();
        std::cout << "result: " << (outcome().empty() ? "none" : outcome()) << " after " << world.GetTime().frameCount
                  << " frames\n";
        if (status == 0) status = ExpectedOutcomeStatus(o, outcome(), std::cerr);
    }
    world.SetFrameTap(nullptr);
    if (recorder && !recorder->Finish()) {
        std::cerr << "hideseek: --record " << recorder->Error() << "\n";
        status = 1;
    }
    int written = audioOut.Finish(std::cerr);
    return status != 0 ? status : written;
}

} // namespace hs::app

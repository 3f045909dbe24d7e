#include "app/Session.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>

#include "app/AudioOut.h"
#include "app/Bot.h"
#include "app/CampaignStart.h"
#include "app/Check.h"
#include "app/HeadlessRun.h"
#include "app/InputTape.h"
#include "app/PageProbe.h"
#include "app/Paths.h"
#include "app/RunEnd.h"
#include "app/Screenshot.h"
#include "app/Verify.h"
#include "app/WindowRun.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/nav/NavMesh.h"
#include "engine/platform/Display.h"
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

bool InHidePhase(World& world) {
    GameManager* gm = GameManager::_instance.Get();
    return gm && gm->gameUI && gm->gameUI->ActiveInHierarchy();
}

} // namespace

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

// What the world's frames reach, held by the session: a browser's loop runs on after Run has
// returned.
struct Session::RunState {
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

const char* RunModeName(RunMode mode) {
    switch (mode) {
        case RunMode::Check: return "check";
        case RunMode::Verify: return "verify";
        case RunMode::Campaign: return "campaign";
        case RunMode::Headless: return "headless";
        case RunMode::Offscreen: return "offscreen";
        case RunMode::Window: return "window";
        case RunMode::Web: return "web";
    }
    return "unknown";
}

void ConnectWindowToSocial(World& world) {
    world.System<Display>().AddVisibilityListener([&world](bool shown) { Social::Of(world).SetGameShown(shown); });
}

Session::Session(const Options& options, std::ostream& out, std::ostream& err) : options_(options), out_(out), err_(err) {}

// The state goes first: its world's destruction hooks may still log.
Session::~Session() {
    state_.reset();
    logFile_.reset();
}

std::shared_ptr<Session> Session::Make(const Options& options, std::ostream& out, std::ostream& err, int& status) {
    std::shared_ptr<Session> session(new Session(options, out, err));
    Log::SetVerbose(options.verbose);
    status = session->CheckOptions();
    if (status != 0) return nullptr;
    session->ChooseMode();
    session->BuildSettings();
    return session;
}

int Session::CheckOptions() {
    Options& o = options_;
    std::string error;
    dataDir_ = FindDataDir(o.dataDir, error);
    // A check needs no data folder of its own unless one was named.
    if (o.checkMode) {
        if (dataDir_.empty() && !o.dataDir.empty()) {
            err_ << "hideseek: " << error << "\n";
            return 2;
        }
        return 0;
    }
    if (dataDir_.empty()) {
        err_ << "hideseek: " << error << "\n";
        return 2;
    }
    if (o.verifyMode) return 0;
    stateDir_ = StateDir(o.stateDir);
    if (stateDir_.empty() && !o.stateDir.empty()) {
        err_ << "hideseek: --state-dir: '" << o.stateDir << "' cannot be created\n";
        return 2;
    }
    if (!o.replay.empty()) {
        tape_ = ReadTape(o.replay, error);
        if (!tape_) {
            err_ << "hideseek: --replay " << error << "\n";
            return 2;
        }
        if (o.level.empty()) o.level = tape_->level;
        if (!o.seed) o.seed = tape_->seed;
    }
    return 0;
}

void Session::ChooseMode() {
    Options& o = options_;
    if (o.checkMode) {
        mode_ = RunMode::Check;
        return;
    }
    if (o.verifyMode) {
        mode_ = RunMode::Verify;
        return;
    }
    windowed_ = !o.headless && WindowAvailable();
    fallback_ = !o.headless && !windowed_;
    if (fallback_) {
        // The play command must show the game anywhere: with no display the bot plays it through
        // to the escape and a screenshot of the first hide phase shows what it looked like.
        o.headless = true;
        if (o.autoplay == Autoplay::Off && !tape_) o.autoplay = Autoplay::Right;
        if (o.screenshot.empty() && !stateDir_.empty()) {
            std::error_code ec;
            fs::create_directories(stateDir_ / "screenshots", ec);
            o.screenshot = (stateDir_ / "screenshots" / "hide-phase.png").string();
            hidePhaseShot_ = true;
        }
    }
    if (windowed_) mode_ = LoopOutlivesRun() ? RunMode::Web : RunMode::Window;
    // The plain headless bot run keeps its own loop (the scenario tests use it as well).
    else if (o.screenshot.empty() && o.record.empty() && !tape_) mode_ = o.campaign ? RunMode::Campaign : RunMode::Headless;
    else mode_ = RunMode::Offscreen;
}

void Session::BuildSettings() {
    const Options& o = options_;
    WorldSettings& s = settings_;
    s.dataDir = dataDir_.string();
    s.fontDir = dataDir_.empty() ? std::string() : (dataDir_ / "fonts").string();
    s.language = o.lang;
    // Logs and analytics go under the state directory, and the navigation meshes built once are
    // read back on the next start with the same volumes.
    if (!stateDir_.empty()) s.analyticsPath = (stateDir_ / "analytics.jsonl").string();
    if (!stateDir_.empty() && NavMesh::SupportsCache()) s.navCacheDir = (stateDir_ / "navmesh").string();
    // A window plays through the sound card when there is one; headless runs render each
    // frame's samples on the loopback device, so they stay deterministic.
    // A window run whose mix is written mixes offscreen too and streams that mix to the sound
    // card: the card plays on a clock of its own, which no file could follow sample for sample.
    s.soundOutput = !windowed_ ? AudioOutput::Loopback : o.audioOut.empty() ? AudioOutput::Device : AudioOutput::LoopbackAndDevice;
    s.seed = o.seed ? *o.seed : (o.headless || mode_ == RunMode::Verify ? 1 : std::random_device{}());
}

int Session::Run() {
    const Options& o = options_;
    if (mode_ == RunMode::Check) return RunCheck(o.check, settings_.dataDir, err_);
    CatchStopSignals();
    logFile_ = std::make_unique<LogFile>(stateDir_);
    Log::Verbose("data folder: ", settings_.dataDir);
    // The language is settled once for every world of the run: one asked (or named by the
    // environment) that has no table is said once now, not whenever a first text happens to be
    // shown, and the worlds speak what the tables offer.
    {
        World probe(settings_);
        settings_.language = Localisation::Of(probe).CurrentLanguage();
    }
    if (mode_ == RunMode::Verify) return RunVerify(o.verify, settings_, out_, err_);

    if (o.resetProgress) {
        std::string error;
        if (!ResetProgress(ProgressPath(), error)) {
            err_ << "hideseek: " << error << "\n";
            return 2;
        }
        out_ << "progress reset: the campaign starts over at level 1\n";
    }
    if (mode_ == RunMode::Headless || mode_ == RunMode::Campaign) return RunHeadless(o, settings_, out_, err_);
    return RunWorld();
}

int Session::MakeWorld(std::string& level) {
    const Options& o = options_;
    std::string error;
    // A player's game with a window is the campaign, from where the player got to, unless a
    // level is asked for; the bot's runs play it from the first level and keep no progress.
    bool campaign = o.campaign || (o.level.empty() && windowed_ && !tape_);
    level = campaign ? std::string("campaign") : LevelFromOption(o.level, dataDir_, error);
    if (level.empty()) {
        err_ << "hideseek: " << error << "\n";
        return 2;
    }
    // Said once the level is known to be good, so a bad --level stays a one-line error.
    if (fallback_)
        err_ << "hideseek: no display; a bot plays the level headless instead"
             << (o.autoplay == Autoplay::Right ? ", tapping the right card at each stage" : "") << "\n";
    const uint64_t seed = settings_.seed;

    state_ = std::make_unique<RunState>();
    RunState& state = *state_;
    state.world = std::make_unique<World>(settings_);
    World& world = *state.world;
    SceneLoader::Install(world);
    ConnectWindowToSocial(world);
    if (o.size) world.System<Display>().SetSize(o.size->first, o.size->second);
    if (campaign && (level = BeginCampaign(world, dataDir_, windowed_ ? ProgressPath() : fs::path(), error)).empty()) {
        err_ << "hideseek: --campaign: " << error << "\n";
        return 2;
    }
    if (!world.LoadSceneNow(level)) {
        err_ << "hideseek: --level " << level << ": the level cannot be loaded (its problems are listed above)\n";
        return 2;
    }

    TapChain& taps = state.taps;
    std::unique_ptr<InputReplayer>& replayer = state.replayer;
    if (tape_) {
        replayer = std::make_unique<InputReplayer>(*tape_);
        taps.Add(replayer.get());
    }
    std::unique_ptr<Bot>& bot = state.bot;
    std::unique_ptr<BotTap>& botTap = state.botTap;
    // A replay's bot only watches, so the replay prints the play-by-play of the recorded run.
    if (o.autoplay != Autoplay::Off || tape_) {
        bot = std::make_unique<Bot>(world, tape_ ? std::vector<BotChoice>{} : BotPlanFor(o.autoplay), &out_);
        botTap = std::make_unique<BotTap>(*bot);
        taps.Add(botTap.get());
    }
    std::unique_ptr<InputRecorder>& recorder = state.recorder;
    if (!o.record.empty()) {
        recorder = std::make_unique<InputRecorder>(o.record, seed, level);
        if (!recorder->Ok()) {
            err_ << "hideseek: --record " << recorder->Error() << "\n";
            return 1;
        }
        taps.Add(recorder.get());
    }
    if (!taps.Empty()) world.SetFrameTap(&taps);
    return 0;
}

int Session::RunWorld() {
    const Options& o = options_;
    std::string level, error;
    if (int status = MakeWorld(level); status != 0) return status;
    World& world = *state_->world;
    std::unique_ptr<InputReplayer>& replayer = state_->replayer;
    std::unique_ptr<Bot>& bot = state_->bot;
    std::unique_ptr<BotTap>& botTap = state_->botTap;
    std::unique_ptr<InputRecorder>& recorder = state_->recorder;
    const uint64_t seed = settings_.seed;
    AudioOut audioOut;
    if (!audioOut.Start(world, o.audioOut, err_)) return 1;
    auto outcome = [&] { return bot ? bot->Outcome() : std::string(); };
    int status = 0;

    if (windowed_) {
        WindowRunOptions wo;
        wo.frames = o.frames ? *o.frames : (replayer ? static_cast<long>(replayer->FrameCount()) : -1);
        wo.screenshotPath = o.screenshot;
        wo.screenshotFrame = o.screenshotFrame.value_or(-1);
        if (o.size) {
            wo.width = o.size->first;
            wo.height = o.size->second;
        }
        wo.fullscreen = o.fullscreen;
        const bool web = mode_ == RunMode::Web;
        // In a browser the bot keeps the headless run's fixed frames, so its play-by-play from
        // the page's address is the terminal's for the same seed.
        if (web && bot) wo.fixedStep = kHeadlessFrameTime;
        // A phone's browser draws the world at the resolution that holds the display's refresh
        // and plays slow frames as several steps; the desktop's window (and its screenshots)
        // keep the full resolution and one step a frame.
        wo.sceneScale = wo.keepRealTime = web;
        ExposeToPage(world);
        // The page's frame callback keeps the whole session: its world, taps and log file.
        status = RunWindow(world, wo, shared_from_this());
        if (web) return status;
        if (status == 0 && !RunMustEnd(world)) status = ExpectedOutcomeStatus(o, LevelOutcome(), err_);
    } else {
        // Headless: fixed frame time; stop at --frames, at the end of a replay, or once the
        // bot's level has settled after its outcome.
        out_ << "level " << level << ", seed " << seed;
        if (bot && !tape_) out_ << ", autoplay " << AutoplayName(o.autoplay);
        out_ << "\n";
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
                    err_ << "hideseek: --screenshot " << o.screenshot << ": " << error << "\n";
                    status = 1;
                } else {
                    out_ << "screenshot: " << o.screenshot << "\n";
                }
                shot = true;
            }
            if (!o.frames && !replayer && !outcome().empty() && ++afterOutcome >= kFramesAfterOutcome) break;
            // A tape that can no longer be written makes the rest of the run pointless.
            if (recorder && !recorder->Ok()) break;
            if (RunMustEnd(world)) break;
        }
        if (RunMustEnd(world)) {
            // Ended early: no picture of a frame nobody asked for; the tape and the sound so far
            // are kept whole below.
            status = EndedRunStatus(world, err_);
        } else if (!shot && shotAt > 0) {
            // The asked frame was never reached: a picture of another frame would pass for it.
            err_ << "hideseek: --at-frame " << shotAt << ": the run ended after " << world.GetTime().frameCount
                      << " frames; no screenshot written\n";
            status = 1;
        } else if (!shot && hidePhaseShot_) {
            // The shot named after the hide phase is of one or of nothing.
            out_ << "screenshot: none, the run stopped before the first hide phase\n";
        } else if (!shot) {
            if (RenderScreenshot(world, width, height, o.screenshot, error)) out_ << "screenshot: " << o.screenshot << "\n";
            else {
                err_ << "hideseek: --screenshot " << o.screenshot << ": " << error << "\n";
                status = 1;
            }
        }
        if (botTap) botTap->Finish();
        out_ << "result: " << (outcome().empty() ? "none" : outcome()) << " after " << world.GetTime().frameCount
                  << " frames\n";
        if (status == 0) status = ExpectedOutcomeStatus(o, outcome(), err_);
    }
    world.SetFrameTap(nullptr);
    if (windowed_ && RunMustEnd(world)) status = EndedRunStatus(world, err_);
    if (recorder && !recorder->Finish()) {
        err_ << "hideseek: --record " << recorder->Error() << "\n";
        status = 1;
    }
    int written = audioOut.Finish(err_);
    return status != 0 ? status : written;
}

} // namespace hs::app

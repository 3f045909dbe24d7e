/*
 * Judges levels by playing them frame by frame without a window, then writes one verdict line for
 * each. RunVerify resolves and checks a level's file first, since a broken file is reported and
 * not played. It then loads the level once to read what the runs are judged by, and calls
 * PlayLevel for each plan. PlayLevel makes a fresh world per run, so runs share nothing but the
 * settings and the level's name. A failed verdict doesn't stop the work: it marks the line and the
 * exit status, and the next run or level goes on.
 */
#include "app/Verify.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/HeadlessRun.h"
#include "app/LevelRules.h"
#include "app/RunEnd.h"
#include "app/LookBot.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/data/DataLoader.h"
#include "engine/data/Resources.h"
#include "engine/data/SceneLoader.h"
#include "game/core/GameManager.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/PlayerController.h"

namespace hs::app {
namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

// The problem is tested first, because a world that could not go on may leave the outcome empty
// and would otherwise read as a run that used up its time.
std::string Describe(const LevelRun& r) {
    char buf[64];
    if (!r.problem.empty()) return "could not go on (see above)";
    if (r.outcome == "escaped") std::snprintf(buf, sizeof buf, "escaped %.1f s", static_cast<double>(r.seconds));
    else if (r.outcome == "caught") std::snprintf(buf, sizeof buf, "caught at stage %d", r.stage);
    else std::snprintf(buf, sizeof buf, "no outcome after %.0f s", static_cast<double>(r.seconds));
    return buf;
}

// Seconds a run of the level in `world` may take: twice what its route, its seeker's patrol
// and its hide phases add up to, and a minute more.
float TimeLimit(World& world) {
    // The speeds are starting values, kept when the level has no such component or its speed is
    // not positive, so the divisions at the end never divide by zero.
    double route = 0, runner = 4, patrol = 0, seeker = 2, hides = 0;
    for (const PlayerController* p : world.FindComponents<PlayerController>(true)) {
        Vec3 at = p->GetTransform().Position();
        // Distances are summed leg by leg from where the component stands now, so this must run
        // before the first step. An empty point is skipped and the next leg starts from the last
        // real one.
        for (const auto& t : p->scenePoints)
            if (t) route += Vec3::Distance(at, t->Position()), at = t->Position();
        if (p->speed > 0) runner = p->speed;
    }
    for (const EnemyController* e : world.FindComponents<EnemyController>(true)) {
        Vec3 at = e->GetTransform().Position();
        for (const auto& t : e->targets)
            if (t) patrol += Vec3::Distance(at, t->Position()), at = t->Position();
        // The slower of the two speeds gives the longer patrol time, which keeps the limit
        // generous.
        float slowest = std::min(e->runSpeed, e->walkSpeed);
        if (slowest > 0) seeker = slowest;
    }
    if (const GameUIManager* ui = GameUIManager::_instance.Get()) {
        size_t stages = GameManager::_instance ? GameManager::_instance->correctShifter.size() : 0;
        // A stage without a time of its own counts the common one: three stages with
        // stageHideTimes {5} and hideTime 8 add 5 + 8 + 8 = 21 seconds.
        for (size_t k = 0; k < stages; ++k) hides += k < ui->stageHideTimes.size() ? ui->stageHideTimes[k] : ui->hideTime;
    }
    // A route of 40 at speed 4, a patrol of 30 at speed 2 and 21 seconds of hiding give 60 + 2 *
    // (10 + 15 + 21) = 152 seconds.
    return static_cast<float>(60 + 2 * (route / runner + patrol / seeker + hides));
}

} // namespace

LevelRun PlayLevel(const WorldSettings& settings, const std::string& level, std::vector<BotChoice> plan, LookBot* eyes,
                   float seconds) {
    WorldSettings seeded = settings;
    // Set on a copy, so the caller's settings keep their own seed while each run here starts from
    // the same one.
    seeded.seed = 1;
    World world(seeded);
    SceneLoader::Install(world);
    if (eyes) world.System<Display>().SetSize(eyes->Width(), eyes->Height());
    LevelRun run;
    // A level that fails to load gives the blank result: no outcome, 0 seconds, stage 0. No
    // verdict in RunVerify accepts that.
    if (!world.LoadSceneNow(level)) return run;
    Bot bot(world, std::move(plan));
    bot.eyes = eyes;
    // Must come after the load, since the limit is measured from the level's own objects.
    if (seconds <= 0) seconds = TimeLimit(world);
    // Game time is counted in fixed frames, not by the clock on the wall: 10 seconds are 600
    // frames, however fast they are computed.
    const long frames = static_cast<long>(std::ceil(seconds / kFrameTime));
    for (long f = 0; f < frames && bot.Outcome().empty() && !RunMustEnd(world); ++f) {
        bot.BeforeFrame();
        world.Step(kFrameTime);
        bot.AfterFrame();
    }
    run.problem = world.FatalProblem();
    run.outcome = bot.Outcome();
    run.secondLooks = bot.SecondLooks();
    run.seconds = world.GetTime().time;
    if (GameManager* gm = GameManager::_instance.Get()) run.stage = gm->currentSceneIndex;
    return run;
}

int RunVerify(const std::vector<std::string>& levels, const WorldSettings& settings, std::ostream& out, std::ostream& err) {
    int status = 0;
    const std::string& dataDir = settings.dataDir;

    DataLoader loader(dataDir);
    for (const std::string& asked : levels) {
        std::string error;
        std::string level = LevelFromOption(asked, dataDir, error);
        if (level.empty()) {
            // One line for the level, as every level gets: the reason without the option's prefix.
            size_t reason = error.find(": ");
            // Only the text up to the first ": " is cut, so a reason that has a colon of its own
            // stays whole.
            out << asked << ": broken: " << (reason == std::string::npos ? error : error.substr(reason + 2)) << "\n";
            status = 2;
            continue;
        }
        std::string relative;
        loader.Resolve(level, DataLoader::Kind::Scene, relative, error);
        std::string file = loader.FullPath(relative);
        std::vector<std::string> problems;
        if (loader.CheckFile(file, problems)) CheckLevelFile(file, dataDir, problems);
        std::string name = std::filesystem::path(level).stem().string();
        if (!problems.empty()) {
            for (const std::string& p : problems) err << p << "\n";
            out << name << ": broken (" << problems.size() << (problems.size() == 1 ? " problem" : " problems") << ")\n";
            status = 2;
            continue;
        }
        // The stage count is the level's own: its list of right cards; and the stages where the
        // seeker, fooled, comes back for a second look.
        int stages = 0;
        std::vector<int> looksTwice;
        {
            // This world is only loaded and read, never stepped. Its block ends it before
            // PlayLevel makes the next one.
            World world(settings);
            SceneLoader::Install(world);
            if (world.LoadSceneNow(level) && GameManager::_instance) stages = static_cast<int>(GameManager::_instance->correctShifter.size());
            for (const EnemyController* e : world.FindComponents<EnemyController>(true))
                for (int s : e->secondLooks)
                    if (s >= 1 && s <= stages && std::find(looksTwice.begin(), looksTwice.end(), s) == looksTwice.end()) looksTwice.push_back(s);
            // Sorted and free of repeats, because the verdict compares this list with the run's
            // element by element. With five stages, {3, 1, 3, 9} becomes {1, 3}.
            std::sort(looksTwice.begin(), looksTwice.end());
        }
        bool ok = true;
        // A run that ends otherwise than it must says what it must.
        auto judge = [&](const LevelRun& run, bool met, const std::string& must) {
            // Once false, it stays false for the level, whatever later runs do.
            ok = ok && met;
            return Describe(run) + (met ? "" : " (must " + must + ")");
        };
        LevelRun right = PlayLevel(settings, level, {BotChoice::Right});
        // Fooled at every stage, the seeker comes back to each stage that says so, once.
        std::string must = "escape";
        if (!looksTwice.empty()) {
            must += " after second looks at stage";
            // Stages 1, 3 and 4 read "at stage 1, 3 and 4": a space before the first, " and "
            // before the last, commas between.
            for (size_t i = 0; i < looksTwice.size(); ++i) must += (i ? i + 1 == looksTwice.size() ? " and " : ", " : " ") + std::to_string(looksTwice[i]);
        }
        std::string line = name + ": right → " + judge(right, right.outcome == "escaped" && right.secondLooks == looksTwice, must);
        if (!looksTwice.empty() && right.secondLooks == looksTwice)
            line += " (" + std::to_string(looksTwice.size()) + (looksTwice.size() == 1 ? " second look)" : " second looks)");
        for (int k = 1; k <= stages; ++k) {
            // For k = 3 the plan is Right, Right, Wrong. Being caught at another stage fails the
            // run just as escaping does.
            std::vector<BotChoice> plan(static_cast<size_t>(k - 1), BotChoice::Right);
            plan.push_back(BotChoice::Wrong);
            LevelRun wrong = PlayLevel(settings, level, plan);
            line += "; wrong@" + std::to_string(k) + " → " +
                    judge(wrong, wrong.outcome == "caught" && wrong.stage == k, "be caught at stage " + std::to_string(k));
        }
        LevelRun none = PlayLevel(settings, level, {BotChoice::None});
        line += "; none → " + judge(none, none.outcome == "caught" && none.stage == 1, "be caught at stage 1");
        for (const auto& size : kLookSizes) {
            // Eyes of their own per run: each holds the GL context it draws in.
            LookBot eyes(size[0], size[1]);
            std::string error;
            std::string what = "; look " + std::to_string(size[0]) + "x" + std::to_string(size[1]) + " → ";
            if (!eyes.Ready(error)) {
                line += what + "no picture (" + error + ")";
                // Without a picture there is no run to judge, so the level fails here directly;
                // the other size is still tried.
                ok = false;
                continue;
            }
            LevelRun look = PlayLevel(settings, level, {BotChoice::Look}, &eyes);
            line += what + judge(look, look.outcome == "escaped", "escape");
        }
        // Asked before the line is written, so a level whose runs may have been cut short gets no
        // verdict.
        if (StopSignal()) return StoppedStatus(err);
        if (!right.problem.empty()) err << "hideseek: --verify " << name << ": " << right.problem << "\n";
        out << line << (ok ? "" : "  [FAILED]") << "\n";
        if (!ok) status = 2;
    }
    return status;
}

} // namespace hs::app

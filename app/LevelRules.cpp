/*
 * Checks that a level can be played from its first stage to the escape, and that a campaign lists
 * usable levels. A scene's text is built into a temporary world by BuildAndCheck, or the caller
 * brings a world already loaded. Rules then compares the built components with one another, using
 * the number of right cards as the number of stages. Because it looks at live objects but must
 * report places in the file, it first indexes the scene's JSON by object path and turns each
 * component back into a JSON pointer. Failed rules become lines in the caller's list, and checking
 * goes on where the rest still makes sense.
 */
#include "app/LevelRules.h"

#include "app/CampaignStart.h"
#include "app/PictureRule.h"

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/DataLoader.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/EnemyController.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/HidePosition.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PropInstance.h"

namespace hs::app {
namespace {

// Joins the names from the root down with "/". Index builds its keys in the same way, and the two
// must stay alike or Pointer finds nothing.
std::string PathOf(const SceneObject& o) {
    std::string path = o.Name();
    for (const Transform* p = o.GetTransform().Parent(); p; p = p->Parent()) path = p->Owner().Name() + "/" + path;
    return path;
}

// Serves one check of one world. The world and the problem lists are held by reference or pointer
// and must outlive it; the JSON is needed only during construction, since the index keeps its own
// strings.
class Rules {
public:
    Rules(World& world, std::string file, const Json& objects, std::vector<std::string>& problems,
          std::vector<PictureProblem>* picture = nullptr)
        : world_(world), file_(std::move(file)), problems_(problems), picture_(picture) {
        Index(objects, "", "/objects");
    }

    void Run();

private:
    // Where a scene object's component (and a field of it) sits in the file.
    void Index(const Json& list, const std::string& parent, const std::string& pointer) {
        if (!list.is_array()) return;
        for (size_t i = 0; i < list.size(); ++i) {
            const Json& o = list[i];
            if (!o.is_object()) continue;
            std::string name = o.value("name", std::string());
            std::string path = parent.empty() ? name : parent + "/" + name;
            std::string at = pointer + "/" + std::to_string(i);
            // emplace keeps the first entry, so when siblings share a name, problems of either one
            // point at the first.
            objects_.emplace(path, at);
            if (auto c = o.find("components"); c != o.end() && c->is_array())
                for (size_t k = 0; k < c->size(); ++k)
                    if ((*c)[k].is_object())
                        components_.emplace(path + "#" + (*c)[k].value("type", std::string()), at + "/components/" + std::to_string(k));
            if (auto ch = o.find("children"); ch != o.end()) Index(*ch, path, at + "/children");
        }
    }
    // Falls back to the object's own place when the component is not in the index under `type`,
    // and to "/" when the object is not there either.
    std::string Pointer(const Component& c, const std::string& type, const std::string& field = {}) const {
        std::string path = PathOf(c.Owner());
        auto it = components_.find(path + "#" + type);
        std::string at = it != components_.end() ? it->second : "/";
        if (it == components_.end())
            if (auto o = objects_.find(path); o != objects_.end()) at = o->second;
        return field.empty() ? at : at + "/" + field;
    }
    void Fail(const std::string& pointer, const std::string& message) { problems_.push_back(file_ + ": " + pointer + ": " + message); }

    void CheckCards(GameUIManager& ui, int stages);
    void CheckSpots(int stages, int cards);
    void CheckRouteAndPatrol(int stages);
    void CheckClues(const HidePosition& spot, int stage, int right);

    World& world_;
    std::string file_;
    std::vector<std::string>& problems_;
    // Null when the caller wants only the text lines.
    std::vector<PictureProblem>* picture_;
    // Keys are "Parent/Child" for objects and "Parent/Child#Type" for components. The second
    // component of the second child of the first root has the value
    // "/objects/0/children/1/components/1".
    std::map<std::string, std::string> objects_, components_;
    // Set by Run before it calls the checks, which use it without testing for null.
    GameManager* gm_ = nullptr;
    std::string shifter_;  // pointer of correctShifter
};

std::string Stage(int s) { return "stage " + std::to_string(s); }

void Rules::Run() {
    // A level is a level controller with a runner; a scene with neither, or a fragment with a
    // controller only (as the format's own example), is no level.
    auto gms = world_.FindComponents<GameManager>(true);
    // A scene that is no level gives no problem at all.
    if (gms.empty() || world_.FindComponents<PlayerController>(true).empty()) return;
    gm_ = gms.front();
    shifter_ = Pointer(*gm_, "GameManager", "correctShifter");
    // Reported once, at the second one; the checks below go on with the first.
    if (gms.size() > 1) Fail(Pointer(*gms[1], "GameManager"), "a level has one GameManager");
    const int stages = static_cast<int>(gm_->correctShifter.size());
    if (stages == 0) {
        // Ends the run, as the other rules are all counted per stage.
        Fail(shifter_, "a level needs at least one stage: one right card per stage");
        return;
    }
    // Without the card row, the spot and clue checks are skipped too, since CheckCards is what
    // calls CheckSpots. The route and patrol do not depend on it and are checked either way.
    GameUIManager* ui = gm_->gameUI ? gm_->gameUI->GetComponent<GameUIManager>() : nullptr;
    if (!ui) Fail(Pointer(*gm_, "GameManager", "gameUI"), "names no scene object with a GameUIManager");
    else CheckCards(*ui, stages);
    CheckRouteAndPatrol(stages);
}

void Rules::CheckCards(GameUIManager& ui, int stages) {
    const int count = static_cast<int>(ui.cards.size());
    std::string cardsAt = Pointer(ui, "GameUIManager", "cards");
    if (count < 2 || count > 6) Fail(cardsAt, "a row holds 2 to 6 cards, not " + std::to_string(count));
    std::set<int> numbers;
    for (int i = 0; i < count; ++i) {
        // Cards are numbered from 1 while the list counts from 0: the entry at index 0 must have
        // itemIndex 1.
        const Card* c = ui.cards[static_cast<size_t>(i)].Get();
        if (c && c->itemIndex != i + 1)
            Fail(cardsAt + "/" + std::to_string(i), "card " + std::to_string(i + 1) + " of the row has itemIndex " +
                                                        std::to_string(c->itemIndex) + "; the row counts 1 to " + std::to_string(count));
    }
    for (int s = 1; s <= stages; ++s) {
        // Stages count from 1, so stage 1 is at index 0. The value itself is a card number from 1
        // to `count`, not an index.
        int right = gm_->correctShifter[static_cast<size_t>(s - 1)];
        if (right < 1 || right > count)
            Fail(shifter_ + "/" + std::to_string(s - 1), Stage(s) + "'s right card " + std::to_string(right) +
                                                             " is not a card of the row (cards 1 to " + std::to_string(count) + ")");
        const std::vector<AssetRef<Sprite>>* sprites = nullptr;
        const std::vector<std::string>* names = nullptr;
        std::string at;
        // Stages 1 to 3 have fields of their own, and later ones share a list: stage 4 is
        // laterStages[0], stage 6 is laterStages[2].
        if (s <= 3) {
            const std::vector<AssetRef<Sprite>>* all[] = {&ui.sprite_1, &ui.sprite_2, &ui.sprite_3};
            const std::vector<std::string>* allNames[] = {&ui.name_1, &ui.name_2, &ui.name_3};
            sprites = all[s - 1];
            names = allNames[s - 1];
            at = Pointer(ui, "GameUIManager", "sprite_" + std::to_string(s));
        } else if (static_cast<size_t>(s - 4) < ui.laterStages.size()) {
            sprites = &ui.laterStages[static_cast<size_t>(s - 4)].sprites;
            names = &ui.laterStages[static_cast<size_t>(s - 4)].names;
            at = Pointer(ui, "GameUIManager", "laterStages/" + std::to_string(s - 4));
        } else {
            Fail(Pointer(ui, "GameUIManager", "laterStages"), Stage(s) + " has no card contents (laterStages entry " +
                                                                 std::to_string(s - 4) + ")");
            // `sprites` and `names` are still null here, so the comparison below must not be
            // reached.
            continue;
        }
        // A card needs both a picture and a name, so the shorter list decides: four pictures with
        // three names serve three cards. Extra entries are no problem.
        int have = static_cast<int>(std::min(sprites->size(), names->size()));
        if (have < count)
            Fail(at, Stage(s) + " has pictures and names for " + std::to_string(have) + " of its " + std::to_string(count) + " cards");
    }
    CheckSpots(stages, count);
}

void Rules::CheckSpots(int stages, int cards) {
    auto spots = world_.FindComponents<HidePosition>(true);
    for (int s = 1; s <= stages; ++s) {
        const HidePosition* spot = nullptr;
        for (const HidePosition* h : spots)
            if (h->hideIndex == s) {
                // The first spot found stays the one checked below; each further one for the stage
                // is reported.
                if (spot) Fail(Pointer(*h, "HidePosition", "hideIndex"), Stage(s) + " has a second hiding spot");
                else spot = h;
            }
        if (!spot) {
            Fail(shifter_ + "/" + std::to_string(s - 1), Stage(s) + " has no hiding spot (a HidePosition with hideIndex " + std::to_string(s) + ")");
            continue;
        }
        std::string at = Pointer(*spot, "HidePosition", "transforms");
        int objects = static_cast<int>(spot->transforms.size());
        // The objects stand for the cards by position, so with unequal counts the checks per card
        // are left out for this stage.
        if (objects != cards) {
            Fail(at, Stage(s) + "'s spot holds " + std::to_string(objects) + " disguise objects for " + std::to_string(cards) + " cards");
            continue;
        }
        // Kept as a flag so that each bad entry is reported, not just the first; the clue check
        // then runs only on a full set.
        bool complete = true;
        for (int i = 0; i < objects; ++i) {
            const SceneObject* o = spot->transforms[static_cast<size_t>(i)].Get();
            if (!o || !o->GetComponent<PropInstance>()) {
                Fail(at + "/" + std::to_string(i), "the disguise object of card " + std::to_string(i + 1) + " is not a prop (a PropInstance)");
                complete = false;
            }
        }
        int right = gm_->correctShifter[static_cast<size_t>(s - 1)];
        // A right card outside the row was already reported by CheckCards, and it would name no
        // object of this spot.
        if (complete && right >= 1 && right <= cards) CheckClues(*spot, s, right);
    }
}

void Rules::CheckClues(const HidePosition& spot, int stage, int right) {
    for (PictureProblem& p : CheckPicture(world_, spot, stage, right)) {
        // A problem tied to a prop points at that prop's entry in the file; any other points at
        // the spot.
        const PropInstance* prop = p.prop ? p.prop->GetComponent<PropInstance>() : nullptr;
        Fail(prop ? Pointer(*prop, "PropInstance", "prop") : Pointer(spot, "HidePosition"), p.message);
        p.prop = nullptr;  // the world checked here is gone before the caller reads the list
        // The move comes last because Fail still needs the message.
        if (picture_) picture_->push_back(std::move(p));
    }
}

void Rules::CheckRouteAndPatrol(int stages) {
    // Counts objects, not colliders: one with two trigger colliders adds 1. `pred` is asked only
    // about objects that have a trigger.
    auto triggersWhere = [&](auto&& pred) {
        int n = 0;
        for (const auto& o : world_.Objects()) {
            bool trigger = false;
            for (const Collider* c : o->GetComponents<Collider>()) trigger = trigger || c->isTrigger;
            n += trigger && pred(*o);
        }
        return n;
    };
    for (int s = 1; s <= stages; ++s)
        if (triggersWhere([s](const SceneObject& o) { return PlayerController::IsStopOf(o, s); }) == 0)
            Fail(shifter_ + "/" + std::to_string(s - 1), Stage(s) + " has no stop trigger (a trigger named First, Second or "
                                                             "Third for stages 1 to 3, or one with a StageStop of stage " +
                                                             std::to_string(s) + ")");
    // A minimum only; a longer list passes.
    auto need = [&](const std::string& at, size_t have, size_t needed, const std::string& what) {
        if (have < needed)
            Fail(at, "holds " + std::to_string(have) + " " + what + "; " + std::to_string(stages) + " stages need " + std::to_string(needed));
    };
    // Goes over the whole list, so an empty entry past the needed count is reported too.
    auto unset = [&](const std::string& at, const auto& list) {
        for (size_t i = 0; i < list.size(); ++i)
            if (!list[i]) Fail(at + "/" + std::to_string(i), "names nothing");
    };
    const size_t n = static_cast<size_t>(stages);
    std::string at = Pointer(*gm_, "GameManager", "hidePositons");
    need(at, gm_->hidePositons.size(), n, "caught places");
    unset(at, gm_->hidePositons);
    for (const PlayerController* r : world_.FindComponents<PlayerController>(true)) {
        at = Pointer(*r, "PlayerController", "scenePoints");
        // With three stages a runner needs four points: three stops and the escape.
        need(at, r->scenePoints.size(), n + 1, "route points (one per stage and one for the escape)");
        unset(at, r->scenePoints);
    }
    int chases = triggersWhere([](const SceneObject& o) { return o.CompareTag("EnemyChase"); });
    int passes = triggersWhere([](const SceneObject& o) { return o.CompareTag("NextScene"); });
    // Only the total is compared, and more triggers than stages are accepted.
    if (passes < stages) Fail(shifter_, "the seeker's NextScene triggers number " + std::to_string(passes) + "; " + std::to_string(stages) + " stages need one each");
    if (triggersWhere([](const SceneObject& o) { return o.CompareTag("Escape"); }) == 0) Fail("/objects", "a level needs an Escape trigger");
    auto seekers = world_.FindComponents<EnemyController>(true);
    if (seekers.empty()) Fail("/objects", "a level needs a seeker (an EnemyController)");
    for (const EnemyController* e : seekers) {
        at = Pointer(*e, "EnemyController", "targets");
        // The seeker starts for point 0, then moves one point on at every chase trigger and at
        // every stage passed.
        size_t patrol = 1 + static_cast<size_t>(chases) + n;
        // With 3 stages and 2 chase triggers the seeker needs 1 + 2 + 3 = 6 points, indexes 0 to
        // 5.
        if (e->targets.size() < patrol)
            Fail(at, "holds " + std::to_string(e->targets.size()) + " patrol points; " + std::to_string(stages) + " stages and " +
                         std::to_string(chases) + " EnemyChase triggers need " + std::to_string(patrol));
        unset(at, e->targets);
        at = Pointer(*e, "EnemyController", "catchPos");
        need(at, e->catchPos.size(), n, "catch points");
        unset(at, e->catchPos);
    }
}

// A campaign names levels that are there, each once.
void CheckCampaign(const std::string& path, const Json& doc, const std::string& dataDir, std::vector<std::string>& problems) {
    // The lookup in a const object needs the key to be there, hence the contains() first.
    const Json* levels = doc.contains("levels") ? &doc["levels"] : nullptr;
    if (!levels || !levels->is_array() || levels->empty()) {
        problems.push_back(path + ": /levels: the campaign names no level");
        return;
    }
    DataLoader loader(dataDir);
    std::set<std::string> seen;
    for (size_t i = 0; i < levels->size(); ++i) {
        if (!(*levels)[i].is_string()) continue;  // the loader's own check says so
        std::string name = (*levels)[i].get<std::string>(), relative, error;
        std::string at = path + ": /levels/" + std::to_string(i) + ": ";
        // A refused name is neither remembered nor resolved, so it gives this one problem only.
        if (std::string why = CampaignLevelNameProblem(name); !why.empty()) {
            problems.push_back(at + why);
            continue;
        }
        // A repeated name is still resolved below, so it can be reported as missing as well.
        if (!seen.insert(name).second) problems.push_back(at + "level '" + name + "' is in the campaign twice");
        // Resolve turns the name into a path under the data folder, and opening that path shows
        // whether the file is there. The level's content is not checked here.
        if (!loader.Resolve(name, DataLoader::Kind::Scene, relative, error)) problems.push_back(at + error);
        else if (std::ifstream probe(loader.FullPath(relative)); !probe) problems.push_back(at + "no such level '" + name + "' (" + relative + ")");
    }
}

// The scene in a world of its own, checked; false, with the loader's problems in `refused`,
// when the text is no scene the loader takes.
bool BuildAndCheck(const std::string& file, const std::string& text, const std::string& dataDir, std::vector<std::string>& problems,
                   std::vector<std::string>& refused, std::vector<PictureProblem>* picture) {
    // Lives only for this call, so pointers to its objects must not leave it; CheckClues clears
    // the one in each picture problem for that reason.
    World world(WorldSettings{.dataDir = dataDir});
    Resources& resources = Resources::Of(world);
    auto blueprint = resources.Loader().PrepareText(file, text, refused);
    // `refused` must come in empty, or a good scene would count as refused. Nothing is built when
    // the loader had an objection.
    if (!blueprint || !refused.empty()) return false;
    resources.Loader().Build(world, *blueprint);
    // The index is made from the same blueprint the world was built from, so paths in the world
    // and in the JSON match.
    Rules(world, file, blueprint->objects, problems, picture).Run();
    // Means that the scene was built, not that it keeps the rules; those problems are in
    // `problems`.
    return true;
}

} // namespace

// For a world that is already loaded. `objects` must be the list it was built from, otherwise the
// problems point at the wrong places.
void CheckLevelRules(World& world, const std::string& file, const Json& objects, std::vector<std::string>& problems) {
    Rules(world, file, objects, problems).Run();
}

void CheckLevelFile(const std::string& path, const std::string& dataDir, std::vector<std::string>& problems) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened adds no problem here.
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // Text that is not JSON becomes a discarded value, which is no object; it goes on to
    // BuildAndCheck as a scene would.
    Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_object() && doc.value("type", std::string()) == "Campaign") {
        CheckCampaign(path, doc, dataDir, problems);
        return;
    }
    // What the loader refuses its own check reports.
    std::vector<std::string> refused;
    BuildAndCheck(path, text.str(), dataDir, problems, refused, nullptr);
}

bool CheckLevelText(const std::string& file, const std::string& text, const std::string& dataDir, std::vector<std::string>& problems,
                    std::vector<PictureProblem>* picture) {
    std::vector<std::string> refused;
    // The text is always taken as a scene, with no campaign case as in CheckLevelFile.
    bool built = BuildAndCheck(file, text, dataDir, problems, refused, picture);
    // Here the loader's objections reach the caller, unlike in CheckLevelFile. Rule problems
    // cannot be mixed with them, as the rules run only when `refused` is empty.
    problems.insert(problems.end(), refused.begin(), refused.end());
    return built;
}

} // namespace hs::app

/*
 * Judges by projection alone, with nothing rendered, whether the view that opens a hide phase
 * points to the right card. CheckPicture sorts the active props into the right card's kind and the
 * wrong ones, then takes each screen shape in turn: HideViewOf gives the camera pose, CardRowTop
 * the strip the cards cover, and SeenOf the extent of a prop in the picture. Findings gather per
 * prop across the shapes and become messages at the end, so a prop yields one problem that lists
 * its shapes. Measuring the card row resizes the world's Display, which keeps the size of the last
 * shape measured.
 */
#include "app/PictureRule.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Display.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIRect.h"
#include "engine/vcam/CameraBrain.h"
#include "engine/vcam/VirtualCamera.h"
#include "game/camera/CamManager.h"
#include "game/camera/CameraManager.h"
#include "game/core/GameManager.h"
#include "game/fx/FXOnHidePhase.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/GameUIManager.h"
#include "game/gameplay/HidePosition.h"
#include "game/gameplay/PlayerController.h"
#include "game/gameplay/PropInstance.h"

namespace hs::app {
namespace {

constexpr float kDeg = 3.14159265358979f / 180.0f;

// The shot a stage's FXOnHidePhase cuts to, if it names one of the registry's cameras.
VirtualCamera* OwnHideShot(World& world, int stage) {
    for (FXOnHidePhase* f : world.FindComponents<FXOnHidePhase>(true)) {
        // An effect with stage 0 applies to every stage. The first usable call found wins, so the
        // order of the components matters when several match.
        if (f->stage != 0 && f->stage != stage) continue;
        for (const auto& call : f->onStart.Calls()) {
            // The string check has to come before the comparison below, where get<std::string>()
            // throws on any other JSON type.
            if (call.method != "SetCurVCamName" || !call.arg.is_string()) continue;
            auto* registry = dynamic_cast<CameraManager*>(call.target.Get());
            if (!registry) continue;
            for (const auto& info : registry->vcams)
                if (info.name == call.arg.get<std::string>() && info.cam) return info.cam.Get();
        }
    }
    return nullptr;
}

// Where the runner stands when the stage's stop trigger halts it: just short of the trigger,
// facing along it.
bool StopOf(World& world, int stage, Vec3& at, Quat& facing) {
    for (const auto& o : world.Objects()) {
        bool trigger = false;
        for (const Collider* c : o->GetComponents<Collider>()) trigger = trigger || c->isTrigger;
        if (!trigger || !PlayerController::IsStopOf(*o, stage)) continue;
        const Transform& t = o->GetTransform();
        // Only the yaw is kept, so a tilted trigger does not tip the view.
        facing = Quat::Euler(0, t.Rotation().EulerAngles().y, 0);
        // Steps back 0.8 along the facing, then drops to the ground: an unturned trigger at (0, 1,
        // 10) puts the runner at (0, 0, 9.2).
        at = t.Position() - facing * Vec3{0, 0, 0.8f};
        at.y = 0;
        return true;
    }
    return false;
}

// Prefers the brain on the main camera, else takes the last one found in the scene. With no brain
// the field of view comes back unchanged.
float Fitted(World& world, float fov, float aspect) {
    Camera* main = Camera::Main(world);
    CameraBrain* brain = main ? main->GetComponent<CameraBrain>() : nullptr;
    if (!brain)
        for (CameraBrain* b : world.FindComponents<CameraBrain>(true)) brain = b;
    return brain ? brain->FitFieldOfView(fov, aspect) : fov;
}

// The card row's top, as a fraction of the picture's height, on a screen of `aspect`.
float CardRowTop(World& world, float aspect) {
    GameManager* gm = GameManager::_instance.Get();
    GameUIManager* ui = gm && gm->gameUI ? gm->gameUI->GetComponent<GameUIManager>() : nullptr;
    // With no card UI nothing is covered, and the whole height of the picture counts.
    if (!ui) return 0;
    // The height is arbitrary, as the result is divided by it again; the width follows from the
    // aspect, so 9:16 gives 1080 x 1920.
    const int height = 1920, width = std::max(1, static_cast<int>(std::lround(height * aspect)));
    world.System<Display>().SetSize(width, height);
    // The layout must be forced after the resize, or the card rectangles read below would still
    // belong to the previous shape.
    if (Canvas* canvas = ui->Owner().GetComponent<Canvas>()) canvas->ForceLayout();
    float top = 0;
    for (const auto& c : ui->cards)
        if (c)
            if (UIRect* r = c->GetComponent<UIRect>()) top = std::max(top, r->ScreenRect().Max().y);
    return top / height;
}

// A box's corners as the view sees them: viewport x, y and the depth in front.
struct Seen {
    // The limits start inverted, so the first projected corner sets them all. If no corner is ever
    // projected they stay inverted, which Partly relies on.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    bool behind = false;  // some part lies behind the camera
    bool any = false;
    void Add(const HideView& v, float aspect, Vec3 world) {
        Vec3 local = v.rotation.Inverse() * (world - v.position);
        any = true;
        // A corner at or behind the camera plane cannot be projected: dividing by a depth near
        // zero explodes, and a negative one mirrors the point.
        if (local.z <= 0.05f) {
            behind = true;
            return;
        }
        float tanV = std::tan(v.fieldOfView * 0.5f * kDeg);
        // Depth times tanV is half the picture's height at that depth. With a 60 degree field of
        // view and depth 10 that is about 5.77, so a point 2.89 above the axis lands at y = 0.75.
        // The width scales by the aspect as well.
        float x = 0.5f + 0.5f * local.x / (local.z * tanV * aspect), y = 0.5f + 0.5f * local.y / (local.z * tanV);
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    bool Wholly(float bottom) const { return any && !behind && x0 >= 0 && x1 <= 1 && y0 >= bottom && y1 <= 1; }
    // When some corners lie behind the camera the limits are incomplete, so a single corner in
    // front is enough to count as seen. A box wholly behind has x1 < x0 and does not count.
    bool Partly() const { return any && (behind ? x1 >= x0 : (x1 >= 0 && x0 <= 1 && y1 >= 0 && y0 <= 1)); }
};

// Merges the bounds of all meshes and models under the prop into one extent. The corners are those
// of axis-aligned boxes, so the extent can be larger than the visible shape. A prop with nothing
// to draw leaves `any` false and is neither wholly nor partly seen.
Seen SeenOf(const SceneObject& prop, const HideView& v, float aspect) {
    Seen s;
    std::vector<MeshRenderer*> meshes;
    const_cast<SceneObject&>(prop).GetComponentsInChildren<MeshRenderer>(meshes);
    for (const MeshRenderer* m : meshes) {
        Vec3 lo, hi;
        m->WorldBounds(lo, hi);
        // The bits of i pick the corner: i = 5 (binary 101) takes hi.x, lo.y and hi.z.
        for (int i = 0; i < 8; ++i) s.Add(v, aspect, {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    std::vector<ModelRenderer*> models;
    const_cast<SceneObject&>(prop).GetComponentsInChildren<ModelRenderer>(models);
    for (const ModelRenderer* m : models) {
        if (!m->model) continue;
        Vec3 lo, hi;
        m->WorldBounds(lo, hi);
        for (int i = 0; i < 8; ++i) s.Add(v, aspect, {(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    }
    return s;
}

// A template's name as a level writes it: "Pine", not "resources/Pine.json".
std::string KindName(std::string path) {
    // 10 is the length of "resources/".
    if (path.rfind("resources/", 0) == 0) path.erase(0, 10);
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.erase(path.size() - 5);
    return path;
}

std::string Shapes(const std::vector<const char*>& names) {
    std::string s;
    // Three names become "9:19.5, 9:16 and 3:4"; a single one stands alone.
    for (size_t i = 0; i < names.size(); ++i) s += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + std::string(names[i]);
    return s;
}

} // namespace

bool HideViewOf(World& world, int stage, float aspect, HideView& out) {
    if (VirtualCamera* shot = OwnHideShot(world, stage)) {
        out.position = shot->ShotPosition();
        out.rotation = shot->ShotRotation();
        out.fieldOfView = Fitted(world, shot->fieldOfView, aspect);
        out.ownShot = true;
        return true;
    }
    // A level without hide shots shows its hide phases through the follow camera, settled
    // behind the runner at the stop.
    auto rigs = world.FindComponents<CamManager>(true);
    Vec3 at;
    Quat facing;
    // Without a follow rig or a stop trigger there is no pose to give, and `out` is left
    // untouched.
    if (rigs.empty() || !StopOf(world, stage, at, facing)) return false;
    const CamManager& rig = *rigs.front();
    // The rig's offset is relative to the runner, so it is turned by the facing before it is
    // added.
    out.position = at + facing * rig.localPosition_R;
    out.rotation = facing * Quat::Euler(rig.localAngle_R);
    const VirtualCamera* follow = rig.GetComponent<VirtualCamera>();
    Camera* main = Camera::Main(world);
    // The lens comes from the follow rig's own virtual camera, else from the main camera, else it
    // is 60 degrees.
    out.fieldOfView = Fitted(world, follow ? follow->fieldOfView : main ? main->fieldOfView : 60.0f, aspect);
    out.ownShot = false;
    return true;
}

// `right` is a card number counted from 1 and must lie within spot.transforms. Each of those
// entries must be set and carry a PropInstance, since kindOf dereferences both unchecked.
std::vector<PictureProblem> CheckPicture(World& world, const HidePosition& spot, int stage, int right) {
    std::vector<PictureProblem> problems;
    // A kind is a template and, in a stage of colours, the colour it is drawn in.
    auto keyOf = [](const PropInstance& p) { return p.prop.Path() + PropInstance::TintKey(p.tint); };
    auto kindOf = [&](int card) { return keyOf(*spot.transforms[static_cast<size_t>(card - 1)]->GetComponent<PropInstance>()); };
    const std::string rightKind = kindOf(right);
    std::map<std::string, int> wrongKinds;  // template → card
    // Another card of the right kind is not treated as wrong. When wrong cards share a kind,
    // emplace keeps the first: cards 2 and 3 alike are both reported as card 2.
    for (int c = 1; c <= static_cast<int>(spot.transforms.size()); ++c)
        if (c != right && kindOf(c) != rightKind) wrongKinds.emplace(kindOf(c), c);
    // The disguise objects of every spot are hidden while a phase opens.
    auto disguise = [&](const PropInstance& p) {
        for (const HidePosition* h : world.FindComponents<HidePosition>(true))
            for (const auto& d : h->transforms)
                if (d && (&p.Owner() == d.Get() || p.GetTransform().IsChildOf(d->GetTransform()))) return true;
        return false;
    };
    std::vector<const PropInstance*> props;
    for (const PropInstance* p : world.FindComponents<PropInstance>(true))
        if (p->Owner().ActiveInHierarchy() && !disguise(*p)) props.push_back(p);
    const Vec3 here = spot.GetTransform().Position();
    const std::string name = "stage " + std::to_string(stage);

    // Keyed by address, so the order of the problems returned can differ from run to run.
    std::map<const SceneObject*, std::vector<const char*>> wrongAt, clueMissedAt;
    std::vector<const char*> shortAt;
    std::map<const SceneObject*, int> wrongCard;
    for (const ScreenShape& shape : kScreenShapes) {
        HideView view;
        // A stage with no hide view has no picture to judge, so it reports no problems.
        if (!HideViewOf(world, stage, shape.aspect, view)) return problems;
        const float bottom = CardRowTop(world, shape.aspect);
        int clues = 0;
        std::vector<const SceneObject*> missed;
        // Judged only after all props are counted, because the test needs the final number of
        // clues: one lookalike in view needs three clues, since with two 1 + 2 > 2 still holds.
        std::map<std::string, std::vector<const SceneObject*>> lookalikesSeen;  // wrong kind → its props in the picture
        for (const PropInstance* p : props) {
            const std::string kind = keyOf(*p);
            if (kind == rightKind) {
                Seen s = SeenOf(p->Owner(), view, shape.aspect);
                // With the card row up to 0.25, a prop from 0.30 to 0.34 counts, while one from
                // 0.30 to 0.32 is too small and one starting at 0.20 is partly covered.
                if (s.Wholly(bottom) && s.y1 - s.y0 >= kClueHeight) ++clues;
                else missed.push_back(&p->Owner());
            } else if (auto w = wrongKinds.find(kind); w != wrongKinds.end()) {
                // The card row is ignored here: a wrong prop behind the cards still counts as in
                // the picture.
                if (SeenOf(p->Owner(), view, shape.aspect).Partly()) {
                    if (spot.lookalikes) lookalikesSeen[kind].push_back(&p->Owner());
                    else wrongAt[&p->Owner()].push_back(shape.name);
                    wrongCard[&p->Owner()] = w->second;
                }
            }
        }
        // Among lookalikes the right kind must stand out by number: each wrong kind the picture
        // shows, however little of it, counts against the right kind's whole clues.
        for (const auto& [kind, seen] : lookalikesSeen)
            if (static_cast<int>(seen.size()) + kLookalikeLead > clues)
                for (const SceneObject* o : seen) wrongAt[o].push_back(shape.name);
        // Once a shape has enough clues, its other props of the right kind may be out of view
        // without a report.
        if (clues >= kCluesNeeded) continue;
        shortAt.push_back(shape.name);
        // The props of the right kind nearest the spot are the ones meant as its clues.
        std::sort(missed.begin(), missed.end(), [&](const SceneObject* a, const SceneObject* b) {
            return Vec3::Distance(a->GetTransform().Position(), here) < Vec3::Distance(b->GetTransform().Position(), here);
        });
        // At most four props are named for each shape, so a prop's message lists just the shapes
        // where it was among the nearest four.
        for (size_t i = 0; i < missed.size() && i < 4; ++i) clueMissedAt[missed[i]].push_back(shape.name);
    }
    for (const auto& [prop, at] : clueMissedAt) {
        PictureProblem p{stage, prop, prop ? prop->Name() : std::string(), Shapes(at), {}};
        p.message = name + ": clue '" + prop->Name() + "' (" + KindName(rightKind) + ") is not wholly in the hide shot above the card row, " +
                    std::to_string(static_cast<int>(kClueHeight * 100)) + "% of its height tall, at " + p.shapes +
                    "; the picture needs " + std::to_string(kCluesNeeded) + " clues";
        problems.push_back(p);
    }
    // Some shape fell short but left no missed prop to name, so the problem is pinned on the spot
    // itself.
    if (!shortAt.empty() && clueMissedAt.empty()) {
        PictureProblem p{stage, &spot.Owner(), spot.Owner().Name(), Shapes(shortAt), {}};
        p.message = name + ": no prop of the right card's kind (" + KindName(rightKind) + ") to show in the hide shot at " + p.shapes +
                    "; the picture needs " + std::to_string(kCluesNeeded) + " clues";
        problems.push_back(p);
    }
    for (const auto& [prop, at] : wrongAt) {
        PictureProblem p{stage, prop, prop ? prop->Name() : std::string(), Shapes(at), {}};
        // Each prop in wrongAt had its card stored when it was seen, so this lookup finds a real
        // card number. A default 0 would make the index below wrap.
        int card = wrongCard[prop];
        p.message = name + ": '" + prop->Name() + "', of wrong card " + std::to_string(card) + "'s kind (" +
                    KindName(spot.transforms[static_cast<size_t>(card - 1)]->GetComponent<PropInstance>()->prop.Path()) +
                    "), is in the hide shot at " + p.shapes +
                    (spot.lookalikes ? ", where the right kind does not outnumber it by " + std::to_string(kLookalikeLead) : std::string());
        problems.push_back(p);
    }
    return problems;
}

} // namespace hs::app

#include "app/LookBot.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Display.h"
#include "engine/platform/Window.h"
#include "engine/render/IdPass.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UIEventSystem.h"
#include "engine/ui/UIRect.h"
#include "game/core/GameManager.h"
#include "game/gameplay/Card.h"
#include "game/gameplay/PropInstance.h"

namespace hs::app {
namespace {

// A prop needs this many pixels of the picture to count as seen: a sliver at the edge or
// between two houses is not something a player would name.
constexpr int kSeenPixels = 24;

// A prop's kind by its template's name, as a card names it: "resources/Pine.json" is "Pine".
std::string KindOf(const PropInstance& p) {
    std::string path = p.prop.Path();
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) path.erase(0, slash + 1);
    if (path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0) path.erase(path.size() - 5);
    return path;
}

} // namespace

LookBot::LookBot(int width, int height) : width_(width > 0 ? width : 540), height_(height > 0 ? height : 960) {
    WindowOptions wo;
    wo.offscreen = true;
    wo.hidden = true;
    wo.width = width_;
    wo.height = height_;
    window_ = Window::Create(wo, error_);
    if (!window_) return;
    pass_ = std::make_unique<IdPass>();
    if (!pass_->Ready()) error_ = "the id pass could not start";
}

LookBot::~LookBot() {
    pass_.reset();  // its GL objects go before the context
    window_.reset();
}

bool LookBot::Ready(std::string& error) const {
    error = error_;
    return window_ && pass_ && pass_->Ready();
}

int LookBot::Choose(World& world, std::string& seen) {
    seen.clear();
    GameManager* gm = GameManager::_instance.Get();
    if (!pass_ || !pass_->Ready() || !gm || !gm->gameUI) return 0;
    world.System<Display>().SetSize(width_, height_);
    world.System<UIEventSystem>().UpdateLayout();
    // The cards on the screen, by the name each one shows, and where they cover the picture.
    std::vector<Card*> cards;
    gm->gameUI->GetComponentsInChildren<Card>(cards);
    std::map<std::string, int> cardOfKind;
    std::vector<Rect> covered;
    for (Card* c : cards) {
        if (!c->Owner().ActiveInHierarchy()) continue;
        // The card's kind as its picture shows it: the name, and the colour the picture is in.
        if (c->name) cardOfKind.emplace(c->name->Term() + PropInstance::TintKey(c->Tint()), c->itemIndex);
        if (UIRect* r = c->GetComponent<UIRect>()) covered.push_back(r->ScreenRect());
    }
    const std::vector<uint32_t>& ids = pass_->Draw(world, width_, height_);
    if (ids.empty()) return 0;
    const auto& meshes = pass_->Drawn();
    // Pixels per prop: a mesh or model belongs to the nearest prop above it in the hierarchy.
    std::vector<const PropInstance*> propOf(meshes.size() + 1, nullptr);
    for (size_t i = 0; i < meshes.size(); ++i)
        for (const Transform* t = &meshes[i]->GetTransform(); t && !propOf[i + 1]; t = t->Parent())
            propOf[i + 1] = t->Owner().GetComponent<PropInstance>();
    std::map<const PropInstance*, int> pixels;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            uint32_t id = ids[static_cast<size_t>(y) * width_ + x];
            if (id == 0 || id > meshes.size() || !propOf[id]) continue;
            Vec2 at{x + 0.5f, y + 0.5f};
            if (std::any_of(covered.begin(), covered.end(), [&](const Rect& r) { return r.Contains(at); })) continue;
            ++pixels[propOf[id]];
        }
    struct Count {
        int props = 0, pixels = 0;
    };
    std::map<std::string, Count> kinds;
    for (const auto& [prop, n] : pixels)
        if (std::string kind = KindOf(*prop) + PropInstance::TintKey(prop->tint); n >= kSeenPixels && cardOfKind.count(kind)) {
            Count& c = kinds[kind];
            ++c.props;
            c.pixels += n;
        }
    std::vector<std::pair<std::string, Count>> order(kinds.begin(), kinds.end());
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return a.second.props != b.second.props ? a.second.props > b.second.props : a.second.pixels > b.second.pixels;
    });
    for (size_t i = 0; i < order.size(); ++i) seen += (i ? ", " : "") + std::to_string(order[i].second.props) + " " + order[i].first;
    return order.empty() ? 0 : cardOfKind[order.front().first];
}

} // namespace hs::app

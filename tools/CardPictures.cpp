// Renders the card pictures from the disguise object templates themselves: each template is
// instantiated alone, framed by a camera at a three-quarter view and drawn offscreen into a
// square PNG named after the template. A model file of the data folder (a path ending in
// ".glb") is drawn alone the same way, turned to face the camera and framed from its middle up,
// into a PNG named after the file: the pictures of the runner's looks.
//
//   card-pictures DATA_DIR OUT_DIR TEMPLATE...      (e.g. data data/assets/sprites "Trash Can")
//
//   card-pictures DATA_DIR OUT_DIR assets/models/runner_green.glb
//
// A TEMPLATE written "Rock:red" is drawn in that colour of the level files' colours, as a
// colour stage's disguise and clues are drawn, into rock_red.png.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "LevelFile.h"
#include "app/Screenshot.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"

namespace {

constexpr int kSize = 256;

// The world bounding box of every mesh and model renderer below `root`, from the meshes' and
// the models' own bounds at rest.
bool Bounds(hs::SceneObject& root, hs::Vec3& lo, hs::Vec3& hi) {
    std::vector<hs::MeshRenderer*> rs;
    root.GetComponentsInChildren<hs::MeshRenderer>(rs);
    std::vector<std::pair<hs::Mat4, std::pair<hs::Vec3, hs::Vec3>>> boxes;
    for (hs::MeshRenderer* r : rs)
        boxes.push_back({r->GetTransform().LocalToWorldMatrix(), {r->GetMesh().BoundsMin(), r->GetMesh().BoundsMax()}});
    std::vector<hs::ModelRenderer*> models;
    root.GetComponentsInChildren<hs::ModelRenderer>(models);
    for (hs::ModelRenderer* r : models)
        if (r->model) boxes.push_back({r->GetTransform().LocalToWorldMatrix(), {r->model->boundsMin, r->model->boundsMax}});
    bool any = false;
    for (const auto& [m, box] : boxes) {
        hs::Vec3 a = box.first, b = box.second;
        for (int i = 0; i < 8; ++i) {
            hs::Vec3 p = m.TransformPoint({i & 1 ? b.x : a.x, i & 2 ? b.y : a.y, i & 4 ? b.z : a.z});
            if (!any) lo = hi = p;
            lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
            hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
            any = true;
        }
    }
    return any;
}

// A scene object drawing the model at `path`, turned from +Z (the way a character faces) to the
// camera's side; null when the model cannot be read.
hs::SceneObject* ModelAlone(hs::World& world, const std::string& path) {
    std::vector<std::string> problems;
    auto asset = hs::Resources::Of(world).Loader().LoadAsset(path, &typeid(hs::Model),
                                                             [](const hs::Asset* a) { return dynamic_cast<const hs::Model*>(a) != nullptr; }, problems);
    auto model = std::dynamic_pointer_cast<hs::Model>(asset);
    for (const std::string& p : problems) std::cerr << p << "\n";
    if (!model) return nullptr;
    hs::SceneObject& o = world.CreateObject(path);
    o.AddComponent<hs::ModelRenderer>().model = hs::AssetRef<hs::Model>(model);
    o.GetTransform().SetEulerAngles({0, 200, 0});
    return &o;
}

std::string FileName(const std::string& templateName, const std::string& colour) {
    std::string s;
    for (char c : templateName) s += (std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_');
    return s + (colour.empty() ? "" : "_" + colour) + ".png";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: card-pictures DATA_DIR OUT_DIR TEMPLATE...\n";
        return 2;
    }
    std::string dataDir = argv[1], outDir = argv[2];
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        std::string kind = argv[i], colour;
        if (size_t at = kind.find(':'); at != std::string::npos) colour = kind.substr(at + 1), kind.erase(at);
        const hs::levels::ColourName* tint = nullptr;
        for (const hs::levels::ColourName& c : hs::levels::Colours())
            if (c.name == colour) tint = &c;
        if (!colour.empty() && !tint) {
            std::cerr << argv[i] << ": '" << colour << "' is not one of " << hs::levels::ColourNames() << "\n";
            ++failures;
            continue;
        }
        hs::World world(hs::WorldSettings{.dataDir = dataDir});
        const bool isModel = kind.size() > 4 && kind.compare(kind.size() - 4, 4, ".glb") == 0;
        hs::SceneObject* obj = isModel ? ModelAlone(world, kind) : hs::Resources::InstantiateTemplate(world, kind);
        if (!obj) {
            std::cerr << argv[i] << ": cannot instantiate the template\n";
            ++failures;
            continue;
        }
        obj->GetTransform().SetPosition({0, 0, 0});
        if (tint) {
            // As a tinted prop is drawn: its renderers' colour multiplied by the tint.
            std::vector<hs::Renderer*> renderers;
            obj->GetComponentsInChildren<hs::Renderer>(renderers, true);
            for (hs::Renderer* r : renderers) {
                hs::MaterialPropertyBlock block;
                r->GetPropertyBlock(block);
                block.SetColor("color", hs::Color{static_cast<float>(tint->r), static_cast<float>(tint->g), static_cast<float>(tint->b), 1});
                r->SetPropertyBlock(block);
            }
        }
        hs::Vec3 lo, hi;
        if (!Bounds(*obj, lo, hi)) {
            std::cerr << argv[i] << ": the template has no mesh or model renderer to draw\n";
            ++failures;
            continue;
        }
        // A look of the runner is shown from the chest up, where the looks differ most.
        if (isModel) lo.y += (hi.y - lo.y) * 0.5f;
        hs::Vec3 centre = (lo + hi) * 0.5f;
        float radius = std::max(0.1f, (hi - lo).Length() * 0.5f);
        auto& camObj = world.CreateObject("Card Camera");
        camObj.SetTag("MainCamera");
        auto& cam = camObj.AddComponent<hs::Camera>();
        cam.fieldOfView = 30;
        cam.backgroundColor = hs::Color{0.93f, 0.95f, 1.0f, 1};
        // Far enough that the bounding sphere fits the 30° view, from the front-left and above.
        float distance = radius / std::sin(15.0f * 3.14159265f / 180.0f) * 1.05f;
        hs::Vec3 dir = hs::Vec3{-0.5f, 0.45f, -1.0f}.Normalized();
        camObj.GetTransform().SetPosition(centre + dir * distance);
        camObj.GetTransform().LookAt(centre);
        auto& sun = world.CreateObject("Card Sun");
        sun.GetTransform().SetEulerAngles({45, 30, 0});
        sun.AddComponent<hs::Light>().shadows = false;

        std::string path = outDir + "/" + (isModel ? std::filesystem::path(kind).stem().string() + ".png" : FileName(kind, colour)), error;
        if (!hs::app::RenderScreenshot(world, kSize, kSize, path, error)) {
            std::cerr << argv[i] << ": " << error << "\n";
            ++failures;
            continue;
        }
        std::cout << "wrote " << path << "\n";
    }
    return failures ? 1 : 0;
}

/*
 * Gives the data tests something to observe: hooks write to a list shared by all probes, while
 * methods called by events write to a list in the probe itself. The loader fills the fields before
 * the creation hook, which is why the hook can already use the label from the file.
 */
#pragma once
// Component, record, enum and asset types with one field of every value kind, registered for
// the data tests. Hooks append "<label>.<hook>" to Probe::events.
#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/data/Reflect.h"

namespace probe {

// Angry is 7, not its position 1, so reading the enum by integer cannot pass by mistaking an index
// for a value.
enum class Mood { Calm = 0, Angry = 7 };

struct Step {
    float time = 0;
    std::string label;
};

class ProbeData : public hs::Asset {
public:
    int level = 0;
    std::string title;
};

class OtherData : public hs::Asset {};

class Probe : public hs::Component {
public:
    // Being static, it survives the destruction of probes and worlds; a test must clear it before
    // relying on its contents.
    static std::vector<std::string> events;

    std::string label = "probe";
    int count = 1;
    int64_t big = 0;
    uint32_t mask = 0;
    float speed = 2.5f;
    double precise = 0;
    bool flag = false;
    hs::Vec2 size;
    hs::Vec3 offset;
    hs::Vec4 rect;
    hs::Quat turn;
    hs::Color tint;
    Mood mood = Mood::Calm;
    std::vector<int> list;
    std::array<float, 2> pair{};
    std::map<std::string, float> table;
    Step step;
    std::vector<Step> steps;
    hs::Ref<hs::SceneObject> other;
    hs::Ref<hs::Transform> where;
    hs::Ref<Probe> peer;
    std::vector<hs::Ref<hs::SceneObject>> hidePositons;
    hs::EditorEvent onPoke;
    hs::ExternalTimeDelegate clock;
    hs::TemplateRef spawn;
    hs::AssetRef<ProbeData> data;

    // Left unregistered, so it is neither read from nor written to a scene.
    std::vector<std::string> calls;
    void Poke() { calls.push_back(label + ".Poke"); }
    void Add(int n) { calls.push_back(label + ".Add(" + std::to_string(n) + ")"); }
    void Say(const std::string& s) { calls.push_back(label + ".Say(" + s + ")"); }
    // A nonzero result tells a bound delegate from an unbound one, which yields 0.
    float Now() const { return 42.5f; }

    void OnCreate() override { events.push_back(label + ".create"); }
    void OnEnable() override { events.push_back(label + ".enable"); }
    void OnStart() override { events.push_back(label + ".start"); }
    void OnDisable() override { events.push_back(label + ".disable"); }
    void OnDestroy() override { events.push_back(label + ".destroy"); }
};

// Instantiates its template from its creation hook, as spawners do.
class Spawner : public hs::Component {
public:
    hs::TemplateRef spawn;
    void OnCreate() override;
};

} // namespace probe

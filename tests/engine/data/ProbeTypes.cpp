/*
 * Ties the JSON names used in test scenes and assets to C++ members, so the loader, the writer and
 * event calls can reach them. A field missing here would be refused as unknown even though the
 * class has it.
 */
#include "ProbeTypes.h"

namespace probe {

std::vector<std::string> Probe::events;

// The two events bracket the instantiation, so a test can see whether the template's own hooks ran
// inside it.
void Spawner::OnCreate() {
    Probe::events.push_back("spawner.create");
    spawn.Instantiate(GetWorld(), &GetTransform());
    Probe::events.push_back("spawner.spawned");
}

HS_ENUM(Mood) {
    type.Value("Calm", Mood::Calm);
    type.Value("Angry", Mood::Angry);
}

HS_RECORD(Step) {
    type.Field("time", &Step::time);
    type.Field("label", &Step::label);
}

HS_ASSET(ProbeData) {
    type.Field("level", &ProbeData::level);
    type.Field("title", &ProbeData::title);
}

// It has no fields, but needs a registered name so that a reference of the wrong asset type can be
// reported.
HS_ASSET(OtherData) {}

HS_COMPONENT(Probe) {
    type.Field("label", &Probe::label);
    type.Field("count", &Probe::count);
    type.Field("big", &Probe::big);
    type.Field("mask", &Probe::mask);
    type.Field("speed", &Probe::speed);
    type.Field("precise", &Probe::precise);
    type.Field("flag", &Probe::flag);
    type.Field("size", &Probe::size);
    type.Field("offset", &Probe::offset);
    type.Field("rect", &Probe::rect);
    type.Field("turn", &Probe::turn);
    type.Field("tint", &Probe::tint);
    type.Field("mood", &Probe::mood);
    type.Field("list", &Probe::list);
    type.Field("pair", &Probe::pair);
    type.Field("table", &Probe::table);
    type.Field("step", &Probe::step);
    type.Field("steps", &Probe::steps);
    type.Field("other", &Probe::other);
    type.Field("where", &Probe::where);
    type.Field("peer", &Probe::peer);
    // The key repeats the member's spelling, and the test scenes rely on it.
    type.Field("hidePositons", &Probe::hidePositons);
    type.Field("onPoke", &Probe::onPoke);
    type.Field("clock", &Probe::clock);
    type.Field("spawn", &Probe::spawn);
    type.Field("data", &Probe::data);
    type.Method("Poke", &Probe::Poke);
    type.Method("Add", &Probe::Add);
    type.Method("Say", &Probe::Say);
    // Functions return a float for delegates, and methods serve event calls; naming "Poke" in a
    // delegate is refused.
    type.Function("Now", &Probe::Now);
}

HS_COMPONENT(Spawner) { type.Field("spawn", &Spawner::spawn); }

} // namespace probe

/*
 * Cuts a finished scene into a base of slots and prototypes. One pass over the scene's top objects
 * either replaces an object with a named slot, or copies it with its per-stage parts taken out. On
 * the way, the parts of stage 1 are saved as prototypes, with their number replaced and placed
 * shots measured from the stop or the route's end. Both of those points are worked out before the
 * pass, and the prototypes that are required are checked after it.
 */
#include "LevelBase.h"

#include <cmath>
#include <regex>

namespace hs::levels {
namespace {

// The whole name has to match, so "Road" does not take in "Roadside".
bool Matches(const std::string& s, const char* pattern) { return std::regex_match(s, std::regex(pattern)); }

// The first stage's names and numbers become the prototype's "{n}".
Json NumberedProto(const Json& o) {
    // Working on the dumped text reaches names and references at any depth, keys included. It
    // relies on the compact form of dump(), which puts no space after a colon.
    std::string t = o.dump();
    // The comma or brace after the 1 keeps stage 10 from matching.
    t = std::regex_replace(t, std::regex("\"stage\":1([,}])"), "\"stage\":\"{n}\"$1");
    // A listed word must follow the opening quote, with at most a '#' between, and the 1 must end
    // the string or come before a '/'. So "Hide1" becomes "Hide{n}" and "#card1/x" becomes
    // "#card{n}/x", while "Hide12" stays as it is.
    t = std::regex_replace(t, std::regex("\"(#?)(Search|Find|NoHide|Hide|search|find|noHide|hide|spotBurst|spot|HideSpot|cardPic|cardName|cardMask|cardRipple|card|Card)1(/|\")"),
                           "\"$1$2{n}$3");
    return Json::parse(t);
}

// A prototype placed by its offset from a point of the route: right (x), up (y), ahead (z).
Json Relative(Json o, const double origin[3]) {
    Json p = o["position"];
    o.erase("position");
    o["at"] = Json::array();
    for (int i = 0; i < 3; ++i) {
        // Four decimals drop the noise of the subtraction, and whole results are written as
        // integers: 10.5 - 8 gives 2.5, and 12.0 - 8 gives 4.
        double v = std::round((p[i].get<double>() - origin[i]) * 10000) / 10000;
        if (v == std::floor(v)) o["at"].push_back(static_cast<long long>(v));
        else o["at"].push_back(v);
    }
    return o;
}

// Points into `o`, so it holds only while the object's components are not replaced.
Json* Component(Json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (Json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// Searches depth first, so an object's children are looked at before its next sibling. The pointer
// is into the list that was passed in.
const Json* Named(const Json& list, const std::string& name) {
    for (const Json& o : list) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (const Json* f = Named(o["children"], name)) return f;
    }
    return nullptr;
}

} // namespace

Json BaseFromScene(const Json& scene, std::vector<std::string>& problems) {
    const Json& objects = scene.at("objects");
    const Json* first = Named(objects, "First");
    const Json* vehicle = Named(objects, "Vehicle");
    if (!first || !vehicle) {
        problems.push_back("the scene has no trigger \"First\" or no \"Vehicle\" to measure the route by");
        return {};
    }
    // The first stage's stop, and the route's end: the vehicle waits 2 m past it, 4 m left.
    const double stop[3] = {(*first)["position"][0].get<double>(), 0, (*first)["position"][2].get<double>()};
    // Undoes the vehicle's own offset: a vehicle at x -4, z 102 gives an end at x 0, z 100.
    const double end[3] = {(*vehicle)["position"][0].get<double>() + 4, 0, (*vehicle)["position"][2].get<double>() - 2};
    Json protos = Json::object();
    Json out = Json::array();
    std::vector<std::string> placed;
    // Only the first object of a group leaves a slot, at its own place in the order; the later
    // ones vanish into it. Stripe1 and Stripe2 together give one "ground".
    auto slot = [&](const std::string& name) {
        if (std::find(placed.begin(), placed.end(), name) != placed.end()) return;
        placed.push_back(name);
        out.push_back(Json{{"slot", name}});
    };
    const std::vector<std::pair<std::string, std::string>> groups = {
        {"Decor", "decor"}, {"Clues", "clues"}, {"Route", "route"}, {"RunnerTriggers", "runnerTriggers"}, {"SeekerRoute", "seekerRoute"},
        {"SeekerTriggers", "seekerTriggers"}, {"Vehicle", "vehicle"}, {"Fireworks", "fireworks"}};
    for (const Json& original : objects) {
        std::string n = original.value("name", "");
        std::string s;
        if (Matches(n, "Ground|DriveOnGround|Road|CrossRoad|CrossStripe[0-9]+|Stripe[0-9]+|Sidewalk")) s = "ground";
        for (const auto& [name, slotName] : groups)
            if (n == name) s = slotName;
        if (Matches(n, "(HideSpot|Caught)[0-9]+")) s = "spots";
        if (n == "HideSpot1") {
            Json p = original;
            Json kept = Json::array();
            // The disguises belong to the level's cards, so the spot prototype goes without them.
            for (const Json& c : p["children"])
                if (c.value("id", "").rfind("disguise", 0) != 0) kept.push_back(c);
            p["children"] = kept;
            p = NumberedProto(p);
            // The prototype stands at the origin, free of the place stage 1 gave it.
            p["position"] = Json::array({0, 0, 0});
            protos["spot"] = p;
        }
        if (n == "Fireworks") {
            protos["fireworks"] = Json::array();
            for (const Json& c : original["children"]) protos["fireworks"].push_back(Relative(c, end));
        }
        if (n == "Vehicle") {
            Json v = original;
            v["position"] = Json::array({0, 0, 0});
            protos["vehicle"] = v;
        }
        // Comes after the prototypes are taken, since a spot, the vehicle and the fireworks are
        // both saved above and replaced by a slot here.
        if (!s.empty()) {
            slot(s);
            continue;
        }
        Json o = original;
        if (n == "Shots") {
            protos["stageShots"] = Json::array();
            protos["endShots"] = Json::array();
            for (const Json& c : o["children"]) {
                std::string cn = c.value("name", "");
                // Shots of stage 1 are measured from its stop. Those of later stages match neither
                // test and are dropped, as the prototype stands for them. Shots without a stage
                // number belong to the route's end.
                if (Matches(cn, "(Search|Find|NoHide|Hide)1")) protos["stageShots"].push_back(Relative(NumberedProto(c), stop));
                else if (!Matches(cn, "(Search|Find|NoHide|Hide)[0-9]+")) protos["endShots"].push_back(Relative(c, end));
            }
            o["children"] = Json::array({Json{{"slot", "stageShots"}}, Json{{"slot", "endShots"}}});
        }
        if (n == "Shot Director") {
            Json rest = Json::array({Json{{"slot", "stageDirections"}}});
            protos["stageDirections"] = Json::array();
            for (const Json& c : o["components"]) {
                // Directions of stage 1 become the prototype, those of other stages are dropped,
                // and those without a stage stay in the base after the slot.
                if (c.value("stage", 0) == 1) protos["stageDirections"].push_back(NumberedProto(c));
                else if (!c.contains("stage")) rest.push_back(c);
            }
            o["components"] = rest;
        }
        if (Json* cm = Component(o, "CameraManager")) {
            Json rest = Json::array();
            protos["stageVcams"] = Json::array();
            for (const Json& v : (*cm)["vcams"]) {
                std::string vn = v.value("name", "");
                if (Matches(vn, "(Search|Find|NoHide|Hide)1")) protos["stageVcams"].push_back(NumberedProto(v));
                if (Matches(vn, "(Search|Find|NoHide|Hide)[0-9]+")) {
                    // The stage cameras' slot goes right after the first camera that is kept. Once
                    // it is in, the list is longer than one, so the later stage cameras do not add
                    // another.
                    if (rest.size() == 1) rest.push_back(Json{{"slot", "stageVcams"}});
                    continue;
                }
                rest.push_back(v);
            }
            (*cm)["vcams"] = rest;
        }
        if (Json* gm = Component(o, "GameManager")) {
            gm->erase("correctShifter");
            gm->erase("hidePositons");
        }
        if (Json* pc = Component(o, "PlayerController")) pc->erase("scenePoints");
        // The stages' seeker points are the level's; the base keeps the field for its place.
        if (Json* sr = Component(o, "StageRetry")) (*sr)["seekerTargets"] = Json::array();
        if (Json* ec = Component(o, "EnemyController")) {
            ec->erase("targets");
            ec->erase("catchPos");
        }
        if (Json* ui = Component(o, "GameUIManager")) {
            // These fields hold the level's own cards and times, so they may not stay in what all
            // levels share.
            for (const char* k : {"cards", "sprite_1", "name_1", "sprite_2", "name_2", "sprite_3", "name_3", "laterStages", "stageHideTimes", "hideTime"})
                ui->erase(k);
            Json kids = Json::array();
            double x1 = 0;
            for (const Json& c : o["children"]) {
                std::string cn = c.value("name", "");
                if (!Matches(cn, "Card[0-9]+")) {
                    kids.push_back(c);
                    continue;
                }
                double x = c["components"][0]["anchoredPosition"][0].get<double>();
                if (cn == "Card1") {
                    protos["card"] = NumberedProto(c);
                    x1 = x;
                    kids.push_back(Json{{"slot", "cards"}});
                }
                // The spacing is the step from the first card to the second, so Card1 must come
                // before Card2 among the children: at -300 and 0 it is 300.
                if (cn == "Card2") protos["cardSpacing"] = x - x1;
            }
            o["children"] = kids;
        }
        out.push_back(o);
    }
    // A scene without a clues object still gets the slot, at the end, so that a level's clues have
    // somewhere to go.
    if (std::find(placed.begin(), placed.end(), "clues") == placed.end()) out.push_back(Json{{"slot", "clues"}});
    protos["rowWidth"] = 1000;
    for (const char* p : {"spot", "card", "vehicle", "stageShots"})
        if (!protos.contains(p)) problems.push_back(std::string("the scene gives no prototype '") + p + "'");
    // Entries that were in the list before the call count too, so the caller should pass an empty
    // one.
    if (!problems.empty()) return {};
    return Json{{"about", "What every level shares. level-gen fills each {\"slot\": ...} from a level's short file and copies the "
                          "prototypes per stage, per card and at the route's end (docs/levels.md)."},
                {"objects", out},
                {"prototypes", protos}};
}

} // namespace hs::levels

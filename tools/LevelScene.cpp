#include "LevelScene.h"

#include "HideShot.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace hs::levels {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Within this distance of a hiding spot Free refuses scenery that looks like one of the stage's
// wrong cards.
constexpr double kClueRadius = 8.0;

// Positions on the ground plane; y is height.
struct V {
    double x = 0, y = 0, z = 0;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V operator*(V a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double Flat(V a, V b) { return std::hypot(a.x - b.x, a.z - b.z); }
// Yaw in degrees, positive turning +Z towards +X.
V Forward(double yaw) { return {std::sin(yaw * kPi / 180), 0, std::cos(yaw * kPi / 180)}; }
// Forward turned a quarter to the right: heading 0 gives +X, heading 90 gives -Z.
V RightOf(double yaw) { return {std::cos(yaw * kPi / 180), 0, -std::sin(yaw * kPi / 180)}; }
V Up(double y) { return {0, y, 0}; }

// Projects p on the segment and clamps to its ends. With a at x 0, z 0, b at x 0, z 10 and p at x
// 3, z 14, t is 1.4, clamped to 1, and the distance is 5. A segment without length counts as the
// point a.
double DistanceToSegment(V p, V a, V b) {
    double dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// Numbers as a person would write them: whole numbers without a point, the rest rounded to
// tenths of a millimetre so that sums of sines leave no noise in the file.
Json Num(double v) {
    double r = std::round(v * 10000) / 10000;
    if (r == 0) r = 0;  // no "-0"
    if (std::fabs(r) < 1e9 && r == std::floor(r)) return static_cast<long long>(r);
    return r;
}
Json Vec(V v) { return Json::array({Num(v.x), Num(v.y), Num(v.z)}); }
// Gives a yaw above -180 and up to 180: 270 becomes -90, and -180 becomes 180. fmod keeps the
// sign, so both ends need their own step.
double Normalised(double yaw) {
    yaw = std::fmod(yaw, 360);
    if (yaw > 180) yaw -= 360;
    if (yaw <= -180) yaw += 360;
    return yaw;
}
Json Object(const std::string& name, V at) { return Json{{"name", name}, {"position", Vec(at)}}; }
// Without `always` a yaw of zero writes nothing, and a rotation the object already has stays as it
// is.
void Yaw(Json& o, double yaw, bool always = false) {
    yaw = Normalised(yaw);
    if (yaw != 0 || always) o["rotation"] = Json::array({0, Num(yaw), 0});
}
Json Box(const std::string& name, V at, V scale, const std::string& material, double yaw = 0) {
    Json o = Object(name, at);
    o["scale"] = Vec(scale);
    Yaw(o, yaw);
    o["components"] = Json::array({Json{{"type", "MeshRenderer"}, {"mesh", "Box"}, {"material", "assets/materials/" + material + ".json"}}});
    return o;
}
Json Trigger(const std::string& name, const std::string& tag, V at, V size, double yaw) {
    Json o = Object(name, at);
    o["components"] = Json::array({Json{{"type", "BoxCollider"}, {"isTrigger", true}, {"size", Vec(size)}}});
    if (!tag.empty()) o["tag"] = tag;
    Yaw(o, yaw);
    return o;
}
Json Prop(const std::string& name, const std::string& kind, V at, double yaw) {
    Json o = Object(name, at);
    o["components"] = Json::array({Json{{"type", "PropInstance"}, {"prop", kind}}});
    Yaw(o, yaw);
    return o;
}
// The id is what Patch's "#point0" or "#target3" refer to, so ids and those lists must change
// together.
Json Point(const std::string& name, const std::string& id, V at, double yaw = 0) {
    Json o = Object(name, at);
    o["id"] = id;
    Yaw(o, yaw);
    return o;
}
Json Group(const std::string& name, Json children) {
    Json o = Object(name, {});
    o["children"] = std::move(children);
    return o;
}

// A setting: the ground, the roads and the scenery along them, and the light of the scene.
struct Setting {
    std::string ground, road, sidewalk;
    bool stripes = false;
    std::vector<std::string> farLeft;   // at 11 m left, one every 12 m (houses block the seeker)
    std::vector<std::string> right;     // at 9 m right
    std::vector<std::string> nearLeft;  // at 7.5 m left
    std::string everyThird;             // at 6.8 m right, every third place
    std::vector<std::string> endRow, endTrees;  // beyond the cross road at the end
    std::string water;                  // a material for water on the right side
    bool light = false;                 // sky and sun of its own; else the base's
    V sky, sun;
    double sunIntensity = 1;
    // The loops the level plays from its start, in place of the base's street ones; empty:
    // the base's.
    std::string ambience, music;
};

const std::map<std::string, Setting>& Settings() {
    static const std::map<std::string, Setting> s = [] {
        std::map<std::string, Setting> m;
        Setting street;
        street.ground = "grass";
        street.road = "road";
        street.sidewalk = "path";
        street.stripes = true;
        street.farLeft = {"House Pink", "House Blue", "House Cream"};
        street.right = {"Pine", "Tree"};
        street.nearLeft = {"Pine"};
        street.everyThird = "Bench";
        street.endRow = {"House Blue", "House Cream", "House Pink"};
        street.endTrees = {"Pine", "Tree"};
        m["street"] = street;

        Setting park;
        park.ground = "grass";
        park.road = "path";
        park.farLeft = {"Tree", "Pine", "Tree", "Bush"};
        park.right = {"Tree", "Pine"};
        park.nearLeft = {"Bush", "Tree"};
        park.everyThird = "Bench";
        park.endRow = {"Tree", "Pine"};
        park.endTrees = {"Bush"};
        park.light = true;
        park.sky = {0.55, 0.86, 0.95};
        park.sun = {1, 1, 0.88};
        park.sunIntensity = 1.15;
        park.ambience = "assets/audio/ambience_park.json";
        park.music = "assets/audio/music_park.json";
        m["park"] = park;

        Setting harbour;
        harbour.ground = "rock";
        harbour.road = "path";
        harbour.sidewalk = "wood";
        harbour.farLeft = {"House Cream", "House Blue"};
        harbour.nearLeft = {"Barrel", "Crate"};
        harbour.water = "blue";
        harbour.endRow = {"House Blue", "House Cream"};
        harbour.endTrees = {"Crate", "Barrel"};
        harbour.light = true;
        harbour.sky = {0.72, 0.82, 0.9};
        harbour.sun = {1, 0.93, 0.82};
        harbour.sunIntensity = 1.05;
        harbour.ambience = "assets/audio/ambience_harbour.json";
        harbour.music = "assets/audio/music_harbour.json";
        m["harbour"] = harbour;

        Setting night = street;
        night.right = {"Lamp Post", "Pine"};
        night.light = true;
        night.sky = {0.05, 0.07, 0.16};
        night.sun = {0.55, 0.62, 0.95};
        night.sunIntensity = 0.5;
        night.ambience = "assets/audio/ambience_night.json";
        night.music = "assets/audio/music_night.json";
        m["night"] = night;

        Setting winter = street;
        winter.ground = "white";
        winter.right = {"Pine"};
        winter.farLeft = {"House Blue", "House Pink", "Pine"};
        winter.endTrees = {"Pine"};
        winter.light = true;
        winter.sky = {0.82, 0.86, 0.92};
        winter.sun = {0.95, 0.97, 1};
        winter.sunIntensity = 1.0;
        winter.ambience = "assets/audio/ambience_winter.json";
        winter.music = "assets/audio/music_winter.json";
        m["winter"] = winter;
        return m;
    }();
    return s;
}

// A card's picture: its kind's, or in a colour stage the kind drawn in the card's colour.
std::string SpriteFile(const std::string& kind, const std::string& colour = {}) {
    std::string s;
    for (char c : kind) s += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::tolower(c)) : '_';
    return "assets/sprites/" + s + (colour.empty() ? "" : "_" + colour) + ".png";
}

// A colour by its name as a level writes it, as the scene writes a colour.
Json ColourJson(const std::string& name) {
    for (const ColourName& c : Colours())
        if (c.name == name) return Json::array({Num(c.r), Num(c.g), Num(c.b), 1});
    return Json::array({1, 1, 1, 1});
}

// The colour a prop of a stage takes: in a colour stage, a clue of the right card's kind takes
// the right card's colour and a lookalike the colour of the first wrong card of its kind; any
// other prop keeps the template's own colours ("").
std::string ColourOf(const StageSpec& s, const PlacedProp& p) {
    if (s.colours.size() != s.cards.size()) return {};
    if (p.clue && s.right >= 1 && s.cards[static_cast<size_t>(s.right - 1)] == p.kind) return s.colours[static_cast<size_t>(s.right - 1)];
    if (p.lookalike)
        for (size_t c = 0; c < s.cards.size(); ++c)
            if (static_cast<int>(c) + 1 != s.right && s.cards[c] == p.kind) return s.colours[c];
    return {};
}

// Whether a prop of `kind` in `colour` ("" for its own) passes for a wrong card of stage `s`.
bool OfWrongCard(const StageSpec& s, const std::string& kind, const std::string& colour) {
    bool coloured = s.colours.size() == s.cards.size();
    for (size_t c = 0; c < s.cards.size(); ++c)
        if (static_cast<int>(c) + 1 != s.right && s.cards[c] == kind && (!coloured || s.colours[c] == colour)) return true;
    return false;
}

// Replaces "{n}" in every string of a prototype.
Json Numbered(Json proto, int n) {
    // Works on a copy of the prototype and walks values only; a "{n}" in a key stays.
    std::function<void(Json&)> walk = [&](Json& j) {
        if (j.is_string()) {
            std::string s = j.get<std::string>();
            // A string that is nothing but "{n}" turns into an integer, while "spot{n}" becomes
            // the string "spot2" for stage 2.
            if (s == "{n}") {
                j = n;  // a number field of the prototype
                return;
            }
            for (size_t at; (at = s.find("{n}")) != std::string::npos;) s.replace(at, 3, std::to_string(n));
            j = s;
        } else if (j.is_structured()) {
            for (auto& e : j) walk(e);
        }
    };
    walk(proto);
    return proto;
}

// Depth first, the first match wins. The pointer leads into `list` itself, so it holds only until
// the tree around it is changed.
Json* FindId(Json& list, const std::string& id) {
    for (Json& o : list) {
        if (o.value("id", "") == id) return &o;
        if (o.contains("children"))
            if (Json* f = FindId(o["children"], id)) return f;
    }
    return nullptr;
}
Json* ComponentOf(Json& o, const std::string& type) {
    if (!o.contains("components")) return nullptr;
    for (Json& c : o["components"])
        if (c.value("type", "") == type) return &c;
    return nullptr;
}

// A prototype object placed in a frame: its "at" is metres to the right, up and ahead of
// `origin` along `heading`, and so is a shot's offset from what it follows; its yaw turns with
// the heading.
Json Placed(Json proto, V origin, double heading) {
    auto along = [&](const Json& at) {
        return RightOf(heading) * at[0].get<double>() + Up(at[1].get<double>()) + Forward(heading) * at[2].get<double>();
    };
    if (proto.contains("at")) {
        proto["position"] = Vec(origin + along(proto["at"]));
        proto.erase("at");
    }
    if (Json* shot = ComponentOf(proto, "VirtualCamera"); shot && shot->contains("followOffset"))
        (*shot)["followOffset"] = Vec(along((*shot)["followOffset"]));
    if (heading != 0 && proto.contains("rotation")) {
        double yaw = std::fmod(proto["rotation"][1].get<double>() + heading + 720, 360);
        proto["rotation"][1] = Num(yaw);
    } else if (heading != 0) {
        Yaw(proto, heading);
    }
    return proto;
}

// `stop` is where the stage's trigger stands; `point` lies 1.5 m further on, where the route turns
// and the next leg starts.
struct Leg {
    V start, stop, point;
    double heading = 0;
};

// Where the seeker waits on its lane, 3.5 m left of the route, while a stage's hide phase runs.
V SeekerWait(const Leg& leg) { return leg.stop - Forward(leg.heading) * 5.5 - RightOf(leg.heading) * 3.5; }

// A straight run between two turns; it spans several legs when the stages between them do not
// turn. Ends marked first or last get longer roads than those at a corner.
struct Segment {
    V start, end;
    double heading = 0;
    bool first = false, last = false;
};

class Builder {
public:
    Builder(const LevelSpec& l, const std::string& dataDir, std::vector<std::string>& problems)
        : level_(l), dataDir_(dataDir), problems_(problems) {}

    Json Build(const Json& base);

private:
    void Fail(int line, const std::string& m) { problems_.push_back(level_.file + ":" + std::to_string(line) + ": " + m); }
    bool TemplateExists(const std::string& kind) const {
        return std::filesystem::is_regular_file(std::filesystem::path(dataDir_) / "resources" / (kind + ".json"));
    }
    void Route();
    bool RouteKeepsClear();
    bool PlanSeeker();
    bool ExtentHolds();
    struct Area {
        double minX, maxX, minZ, maxZ;
    };
    Area GroundUnder(size_t points) const;
    Json Ground();
    Json Decor();
    bool Free(V at, const std::string& kind, double clearance);
    Json Spots(const Json& proto);
    Json Cards(const Json& proto, const Json& spacing);
    void Patch(Json& objects);

    const LevelSpec& level_;
    std::string dataDir_;
    std::vector<std::string>& problems_;
    size_t problemsBefore_ = 0;
    const Setting* setting_ = nullptr;
    std::vector<Leg> legs_;
    std::vector<Segment> segments_;
    std::vector<V> polyline_;
    V final_;
    double finalHeading_ = 0;
    // The hide-phase shot of each stage, when the base has one to place (a stage shot with the
    // id "hide{n}"): it frames the stage's spot and clues, and keeps wrong kinds out of view.
    void FrameHideShots(const Json& base);
    bool InHideShot(V at, const std::string& kind, double yaw) const;
    // With hide shots, the no-hide shot of a stage is placed too: from the runner's left it holds
    // the runner and the seeker waiting behind, so the seeker's walk up is seen from its start.
    ShotPose FrameNoHideShot(size_t stage, const Json& proto) const;
    std::vector<ShotPose> hideShots_;
    Lens lens_;
    std::vector<Opening> openings_;
    std::vector<Opening> catchOpenings_;  // what the failure page leaves open over a catch
    double pageTop_ = 0, pageBottom_ = 0;  // canvas units its banner and button take
    std::map<std::string, std::pair<P3, P3>> extents_;
    std::vector<V> placed_;  // scenery already placed, to keep it apart
    std::vector<V> props_;   // the level's own props by its spots
    // The seeker's plan per stage: where it waits before the spot, the trigger it crosses once
    // it has passed (the runner then runs on), where it stands after passing, and where it
    // searches; then where it turns back at the end.
    struct SeekerStage {
        V wait, pass, stand, search;
        double passYaw = 0;
    };
    std::vector<SeekerStage> seeker_;
    V turnBack_, lastPoint_, turnBackSize_;
    double groundX_ = 0, groundZ_ = 0;
};

// Lays the route from the origin, heading north along +Z. A stage with run 20 and turn 90 and an
// escape of 30 give a stop at z 20, a point at z 21.5 and an end at x 30, z 21.5.
void Builder::Route() {
    V at{};
    double h = 0;
    polyline_.push_back(at);
    for (const StageSpec& s : level_.stages) {
        Leg leg;
        leg.start = at;
        leg.heading = h;
        leg.stop = at + Forward(h) * s.run;
        leg.point = leg.stop + Forward(h) * 1.5;
        legs_.push_back(leg);
        at = leg.point;
        polyline_.push_back(at);
        // Applied after the leg is stored, so a turn bends the next leg, and the last stage's turn
        // bends the escape.
        h += s.turn;
    }
    finalHeading_ = h;
    final_ = at + Forward(h) * level_.escape;
    polyline_.push_back(final_);
    // Straight runs of the route, where a road and its scenery go.
    V segStart{};
    double segHeading = 0;
    for (size_t k = 0; k < level_.stages.size(); ++k)
        if (level_.stages[k].turn != 0) {
            segments_.push_back({segStart, legs_[k].point, segHeading});
            segStart = legs_[k].point;
            segHeading += level_.stages[k].turn;
        }
    // The escape always closes a segment, so front and back exist; on a route without turns they
    // are the same one.
    segments_.push_back({segStart, final_, segHeading});
    segments_.front().first = true;
    segments_.back().last = true;
}

namespace {

// Metres between two segments on the ground (0 when they cross).
double SegmentsApart(V a, V b, V c, V d) {
    auto cross = [](V o, V p, V q) { return (p.x - o.x) * (q.z - o.z) - (p.z - o.z) * (q.x - o.x); };
    double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return 0;
    return std::min({DistanceToSegment(a, c, d), DistanceToSegment(b, c, d), DistanceToSegment(c, a, b), DistanceToSegment(d, a, b)});
}

// Legs that are not neighbours keep this far apart, so that one leg's seeker lane, hiding spot
// and clues stay out of another's.
constexpr double kRouteClearance = 12.0;
// A runner trigger (a chase or the escape) keeps this far from every leg but its own, so only
// the leg it is on runs through it: half its width, the runner's radius and a margin.
constexpr double kRunnerTriggerClearance = 2.5;
// The seeker's radar reaches 2.5 m; a seeker trigger (half a box of 2.4 m) stays this far from
// anywhere the radar may be switched on: where the seeker waits, searches, walks up and moves
// between stages.
constexpr double kRadarClearance = 4.5;
// The seeker's body keeps this far from the turn-back trigger on its way past each spot.
constexpr double kBodyClearance = 1.5;
// The seeker's body touches a pass trigger within this of its middle: half the box's width and
// the body's radius, with a margin.
constexpr double kBodyReach = 2.0;
// Metres the seeker runs on past its pass trigger before it stands.
constexpr double kPassRunOn = 4.5;
// The loader's bound of a scale factor: the ground is one box scaled to the level's extent.
constexpr double kGroundBound = 1000.0;

std::string StageName(size_t k) { return "stage " + std::to_string(k + 1); }

} // namespace

// Legs other than neighbours keep apart, and each runner trigger lies on its own leg only:
// a route folding back over itself would send the seeker on twice or reach the escape early.
bool Builder::RouteKeepsClear() {
    const size_t before = problems_.size();
    const size_t n = legs_.size();
    auto lineOfSegment = [&](size_t i) { return i < n ? level_.stages[i].line : level_.escapeLine; };
    auto nameOfSegment = [&](size_t i) { return i < n ? "the leg to " + StageName(i) : std::string("the escape leg"); };
    // polyline_ segment i runs from point i to point i + 1: leg i + 1 (i < n) or the escape.
    for (size_t j = 2; j + 1 < polyline_.size(); ++j)
        for (size_t i = 0; i + 1 < j; ++i) {
            double apart = SegmentsApart(polyline_[i], polyline_[i + 1], polyline_[j], polyline_[j + 1]);
            // A straight or gently bending route is as far from itself as it runs between.
            double between = 0;
            for (size_t m = i + 1; m < j; ++m) between += Flat(polyline_[m], polyline_[m + 1]);
            if (apart < std::min(kRouteClearance, 0.8 * between)) {
                char m[200];
                std::snprintf(m, sizeof m, "%s comes %.1f m from %s; legs that do not meet keep %.0f m apart (or four fifths of the route between)", nameOfSegment(j).c_str(),
                              apart, nameOfSegment(i).c_str(), kRouteClearance);
                Fail(lineOfSegment(j), m);
                return false;
            }
        }
    // Runner triggers: the chase at the start lies on segment 0, the chase after stage k on
    // segment k + 1, the escape gate beside the end of the last one.
    struct RunnerTrigger {
        V at;
        size_t segment;
        std::string what;
    };
    std::vector<RunnerTrigger> triggers = {{Forward(0) * 4, 0, "the chase trigger at the start"}};
    for (size_t k = 0; k < n; ++k) {
        double h = k + 1 < n ? legs_[k + 1].heading : finalHeading_;
        triggers.push_back({legs_[k].point + Forward(h) * 6, k + 1, StageName(k) + "'s chase trigger"});
    }
    triggers.push_back({final_ + Forward(finalHeading_) * 0.3 - RightOf(finalHeading_) * 4, n, "the escape trigger"});
    for (const RunnerTrigger& t : triggers)
        for (size_t i = 0; i + 1 < polyline_.size(); ++i) {
            if (i == t.segment || (t.segment == n && i + 1 == n)) continue;  // its own leg, and the gate beside the end
            double d = DistanceToSegment(t.at, polyline_[i], polyline_[i + 1]);
            if (d < kRunnerTriggerClearance) {
                char m[200];
                std::snprintf(m, sizeof m, "%s runs %.1f m from %s, which only its own leg may cross", nameOfSegment(i).c_str(), d,
                              t.what.c_str());
                Fail(lineOfSegment(i), m);
                return false;
            }
        }
    return problems_.size() == before;
}

// Where the seeker waits, passes, stands and searches at each stage, and where it turns back:
// the first place of each list that keeps its triggers out of the radar's reach wherever the
// radar may come on, and the turn-back out of the seeker's way past every spot.
bool Builder::PlanSeeker() {
    const size_t n = legs_.size();
    struct Zone {
        V a, b;
    };
    std::vector<Zone> radar;  // where the seeker may stand when its radar is switched on
    std::vector<V> triggers;  // pass triggers so far
    std::vector<Zone> passes; // the seeker's runs up to its pass triggers
    auto local = [&](size_t k, double ahead, double right) {
        return legs_[k].stop + Forward(legs_[k].heading) * ahead + RightOf(legs_[k].heading) * right;
    };
    auto spot = [&](size_t k) { return local(k, 0, 2.2); };
    auto search = [&](size_t k) { return local(k, -2, 0.6); };
    auto clearOf = [&](V p, const std::vector<Zone>& zones, double d) {
        for (const Zone& z : zones)
            if (DistanceToSegment(p, z.a, z.b) < d) return false;
        return true;
    };
    // Metres from a run's start within which it passes within `reach` of one of `near`.
    auto nearLength = [&](Zone z, const std::vector<V>& near, double reach) {
        double len = Flat(z.a, z.b), last = 0;
        for (double t = 0; t <= len + 1e-9; t += 0.25) {
            V p = len > 0 ? z.a + (z.b - z.a) * (t / len) : z.a;
            for (const V& tr : near)
                if (Flat(p, tr) < reach) last = t + 0.25;
        }
        return last;
    };
    auto hideOf = [&](size_t k) { return level_.stages[k].hide > 0 ? level_.stages[k].hide : level_.hide; };
    // Seconds from the runner's reappearing at a stage's point to its reaching the next stop
    // (the leg, less the stop trigger's face and the runner's radius), and to the end of the
    // phase there.
    auto untilStop = [&](size_t next) { return (level_.stages[next].run - 1) / level_.runnerSpeed; };
    auto untilPhaseEnds = [&](size_t next) { return untilStop(next) + hideOf(next); };
    // The seeker sets off from where it stood past the last stage when the runner takes the
    // chase trigger 6 m into the leg, a moment after it starts to run. Its body must be past
    // every pass trigger on its way by the time the runner stops (a pass trigger touched then
    // sends the runner on), and its radar out of their reach by the end of the phase (a radar
    // switched on within reach touches them).
    auto transitOk = [&](Zone transit, size_t k, const std::vector<V>& near) {
        double setOff = 6 / level_.runnerSpeed + 0.3, body = nearLength(transit, near, kBodyReach),
               radar = nearLength(transit, near, kRadarClearance);
        return (body == 0 || setOff + body / level_.seekerRun <= untilStop(k) - 0.2) &&
               (radar == 0 || setOff + radar / level_.seekerRun <= untilPhaseEnds(k));
    };
    // Where the seeker is, on its way from a pass trigger to where it stands, when the runner
    // takes the next chase trigger and sends it on: a fast runner gets there first.
    auto departure = [&](V pass, V stand) {
        double run = std::min(kPassRunOn, level_.seekerRun * 6 / level_.runnerSpeed);
        return pass + (stand - pass) * (run / kPassRunOn);
    };
    // Every stage searches between its catch point, its spot and its stop, whatever was chosen.
    std::vector<Zone> fixed;
    for (size_t k = 0; k < n; ++k) {
        fixed.push_back({search(k), spot(k)});
        fixed.push_back({search(k), legs_[k].stop});
    }
    static const double waits[][2] = {{-5.5, -3.5}, {-4, -3.5}, {-3, -3.5}, {-5.5, -6}, {-3, -6}, {-2, -3.5}, {-5.5, 5}, {-6, 7}};
    static const double passAt[][2] = {{4, -3.5}, {3.5, -3.5}, {2, -3.5}, {3.5, -6}, {2, -6}, {1.5, -8}, {3, -8}, {5.5, -3.5}, {5.5, -6}, {1, -10}};
    V from = V{} - Forward(0) * 1 - RightOf(0) * 3.5;  // patrol point 0, where the seeker goes first
    std::vector<Zone> transits = {{V{} - Forward(0) * 6 - RightOf(0) * 3.5, from}};
    seeker_.assign(n, {});
    for (size_t k = 0; k < n; ++k) {
        SeekerStage& st = seeker_[k];
        st.search = search(k);
        bool placed = false;
        for (const auto& w : waits) {
            V wait = local(k, w[0], w[1]);
            Zone transit{from, wait}, walk{wait, st.search};
            bool walkClear = true;
            for (const V& t : triggers) walkClear = walkClear && DistanceToSegment(t, walk.a, walk.b) >= kRadarClearance;
            if (!walkClear) continue;
            // A seeker still on its way when the phase ends switches its radar on there: it must
            // be out of the triggers' reach by then. It sets off when the runner takes the chase
            // trigger 6 m into the leg, a moment after it starts to run.
            if (k > 0 && !transitOk(transit, k, triggers)) continue;
            for (const auto& p : passAt) {
                V pass = local(k, p[0], p[1]);
                V dir = pass - wait;
                double len = Flat(pass, wait);
                if (len < 1) continue;
                V stand = pass + dir * (kPassRunOn / len);
                std::vector<Zone> all = radar;
                all.insert(all.end(), fixed.begin(), fixed.end());
                all.insert(all.end(), transits.begin(), transits.end());
                // Where the seeker comes from and waits at this stage too.
                all.push_back(transit);
                all.push_back(walk);
                if (!clearOf(pass, all, kRadarClearance)) continue;
                bool tailClear = true;
                for (const V& t : triggers)
                    tailClear = tailClear && DistanceToSegment(t, pass + dir * (kRadarClearance / len), stand) >= kRadarClearance;
                if (!tailClear) continue;
                // The next stage must still find a place to wait and search out of its reach.
                bool nextFits = k + 1 >= n;
                std::vector<V> withThis = triggers;
                withThis.push_back(pass);
                for (const auto& w2 : waits) {
                    if (nextFits) break;  // the last stage has no next one to fit
                    V next = local(k + 1, w2[0], w2[1]);
                    nextFits = nextFits || (DistanceToSegment(pass, next, search(k + 1)) >= kRadarClearance &&
                                            transitOk({departure(pass, stand), next}, k + 1, withThis));
                }
                if (!nextFits) continue;
                st.wait = wait;
                st.pass = pass;
                st.stand = stand;
                st.passYaw = std::atan2(dir.x, dir.z) * 180 / kPi;
                placed = true;
                break;
            }
            if (placed) {
                transits.push_back(transit);
                radar.push_back(walk);
                triggers.push_back(st.pass);
                passes.push_back({wait, st.pass});
                break;
            }
        }
        if (!placed) {
            Fail(level_.stages[k].line, StageName(k) + ": no room for the seeker to wait, search and pass this stage clear of "
                                        "the stages around it (a longer leg or another turn gives room)");
            return false;
        }
        // Past the trigger it runs on out of the radar's reach before the next phase can end.
        if (k + 1 < n && kRadarClearance / level_.seekerRun > untilPhaseEnds(k + 1)) {
            char m[260];
            std::snprintf(m, sizeof m, "stage %zu: the seeker, at %g m/s, is not %.1f m past stage %zu before this hide phase ends; a "
                          "faster seeker, a slower runner, a longer leg or a longer hide time", k + 2, level_.seekerRun, kRadarClearance, k + 1);
            Fail(level_.stages[k + 1].line, m);
            return false;
        }
        from = departure(st.pass, st.stand);
    }
    // The turn-back: on the last leg, after the last stand, away from every search and pass.
    V ff = Forward(finalHeading_), fr = RightOf(finalHeading_);
    std::vector<Zone> all = radar;
    all.insert(all.end(), fixed.begin(), fixed.end());
    all.insert(all.end(), transits.begin(), transits.end());
    auto clear = [&](V at) {
        bool ok = clearOf(at, all, kRadarClearance) && clearOf(at, passes, kBodyClearance);
        for (const V& t : triggers) ok = ok && Flat(t, at) >= 3;
        return ok;
    };
    // Where a long enough last leg has room: the seeker runs for a point 5 m before the end
    // and turns back on the way, 8 m before it.
    V end = final_ - ff * 5 - fr * 3.5, back = final_ - ff * 8 - fr * 3.5;
    if (clear(end) && clear(back) && DistanceToSegment(back, seeker_.back().stand, end) < 0.3) {
        lastPoint_ = end;
        turnBack_ = back;
        turnBackSize_ = {2.5, 2, 1};
        return true;
    }
    // Else it turns back where it stops.
    for (double a : {5.0, 3.0, 1.0, 7.0, 9.0, -1.0})
        for (double r : {-3.5, -6.0, -8.5}) {
            V at = final_ - ff * a + fr * r;
            if (!clear(at)) continue;
            lastPoint_ = turnBack_ = at;
            turnBackSize_ = {1.2, 2, 1.2};
            return true;
        }
    Fail(level_.escapeLine, "escape: no room on the last leg for the seeker to turn back clear of the last stage (a longer escape gives room)");
    return false;
}

// The ground is one box over the route's extent, and a scale factor the loader reads stays
// within its bound.
bool Builder::ExtentHolds() {
    if (groundX_ <= kGroundBound && groundZ_ <= kGroundBound) return true;
    // Name the first line whose leg takes the ground past the bound.
    int line = level_.escapeLine;
    for (size_t i = 2; i <= polyline_.size(); ++i) {
        Area a = GroundUnder(i);
        if (a.maxX - a.minX > kGroundBound || a.maxZ - a.minZ > kGroundBound) {
            line = i - 1 <= legs_.size() ? level_.stages[i - 2].line : level_.escapeLine;
            break;
        }
    }
    char m[240];
    std::snprintf(m, sizeof m, "the level's ground would be %.0f by %.0f m; with 40 m around the route, 30 m behind the start and 50 m "
                  "past the end it stays within %.0f m each way (shorter legs, or turns that fold the route)",
                  groundX_, groundZ_, kGroundBound);
    Fail(line, m);
    return false;
}

// The ground under the route's first `points` points, the last of them taken for its end: 40 m
// to either side of the legs that meet at each point, 30 m behind the start, 50 m past the end.
Builder::Area Builder::GroundUnder(size_t points) const {
    Area a{1e9, -1e9, 1e9, -1e9};
    auto cover = [&](V p) { a.minX = std::min(a.minX, p.x), a.maxX = std::max(a.maxX, p.x), a.minZ = std::min(a.minZ, p.z), a.maxZ = std::max(a.maxZ, p.z); };
    for (size_t i = 0; i < points; ++i) {
        double before = i == 0 ? 0 : (i - 1 < legs_.size() ? legs_[i - 1].heading : finalHeading_);
        double after = i < legs_.size() ? legs_[i].heading : finalHeading_;
        for (double side : {-40.0, 40.0}) {
            cover(polyline_[i] + RightOf(before) * side);
            cover(polyline_[i] + RightOf(after) * side);
        }
    }
    cover(polyline_.front() - Forward(0) * 30);
    double endHeading = points - 1 < legs_.size() ? legs_[points - 1].heading : finalHeading_;
    cover(polyline_[points - 1] + Forward(endHeading) * 50);
    return a;
}

Json Builder::Ground() {
    Json list = Json::array();
    // The ground covers the route with room around it for the scenery and the end row.
    Area a = GroundUnder(polyline_.size());
    double minX = a.minX, maxX = a.maxX, minZ = a.minZ, maxZ = a.maxZ;
    groundX_ = maxX - minX;
    groundZ_ = maxZ - minZ;
    Json ground = Box("Ground", {(minX + maxX) / 2, -0.5, (minZ + maxZ) / 2}, {maxX - minX, 1, maxZ - minZ}, setting_->ground);
    ground["components"].push_back(Json{{"type", "NavWalkable"}, {"useColliderBounds", false}});
    list.push_back(ground);

    Json roads = Json::array(), stripes = Json::array(), walks = Json::array(), water = Json::array();
    int stripe = 0;
    for (size_t s = 0; s < segments_.size(); ++s) {
        const Segment& g = segments_[s];
        V f = Forward(g.heading), r = RightOf(g.heading);
        double len = Flat(g.start, g.end);
        double back = g.first ? 24 : 5, front = g.last ? 6 : 5;
        std::string suffix = s == 0 ? "" : std::to_string(s);
        auto along = [&](double a, double across, double y) { return g.start + f * a + r * across + Up(y); };
        if (!setting_->road.empty())
            roads.push_back(Box("Road" + suffix, along((len + front - back) / 2, -1.75, 0.01), {6.5, 0.02, len + front + back},
                                setting_->road, g.heading));
        if (setting_->stripes)
            for (double a = g.first ? -14 : 4; a <= len - 6; a += 9)
                stripes.push_back(Box("Stripe" + std::to_string(stripe++), along(a, -1.75, 0.03), {0.25, 0.02, 3}, "stripe", g.heading));
        // Pavement and water stop short of a corner, so they never lie across the next road.
        double from = g.first ? -24 : 5, to = g.last ? len : len - 6;
        if (!setting_->sidewalk.empty())
            walks.push_back(Box("Sidewalk" + suffix, along((from + to) / 2, 4.2, 0.02), {3.5, 0.04, to - from}, setting_->sidewalk, g.heading));
        if (!setting_->water.empty())
            water.push_back(Box("Water" + suffix, along((from + to) / 2, 24, 0.008), {32, 0.02, to - from}, setting_->water, g.heading));
    }
    for (auto& o : roads) list.push_back(o);
    // The cross road the vehicle waits on, at the end of the route. The vehicle drives on along
    // it under the result page with its shot travelling beside it, so the road and the ground go
    // on that way for half a minute of driving: seen only, never walked.
    constexpr double kDriveOn = 160;
    V f = Forward(finalHeading_), r = RightOf(finalHeading_);
    list.push_back(Box("DriveOnGround", final_ + r * (40 + kDriveOn / 2) + Up(-0.5), {kDriveOn, 1, 80}, setting_->ground, finalHeading_));
    if (!setting_->road.empty()) {
        list.push_back(Box("CrossRoad", final_ + f * 3 + r * (kDriveOn / 2) + Up(0.015), {80 + kDriveOn, 0.02, 6},
                           setting_->road, finalHeading_));
        if (setting_->stripes)
            for (int j = 0; j < 9 + kDriveOn / 9; ++j)
                list.push_back(Box("CrossStripe" + std::to_string(j), final_ + f * 3 + r * (-36 + 9 * j) + Up(0.035), {3, 0.02, 0.25},
                                   "stripe", finalHeading_));
    }
    for (auto& o : stripes) list.push_back(o);
    for (auto& o : walks) list.push_back(o);
    for (auto& o : water) list.push_back(o);
    return list;
}

// Scenery may stand where it keeps clear of the route and the seeker's lane, of what is already
// placed, and of every hiding spot whose answer it would falsify.
bool Builder::Free(V at, const std::string& kind, double clearance) {
    for (size_t i = 0; i + 1 < polyline_.size(); ++i)
        if (DistanceToSegment(at, polyline_[i], polyline_[i + 1]) < clearance) return false;
    for (const V& p : placed_)
        if (Flat(p, at) < 3) return false;
    for (const V& p : props_)
        if (Flat(p, at) < 1) return false;
    // Nothing stands where the seeker must go.
    for (const SeekerStage& st : seeker_)
        for (V p : {st.wait, st.pass, st.stand})
            if (Flat(p, at) < 3) return false;
    if (!seeker_.empty() && (Flat(turnBack_, at) < 3 || Flat(lastPoint_, at) < 3)) return false;
    for (V p : {V{} - Forward(0) * 6 - RightOf(0) * 3.5, V{} - Forward(0) * 1 - RightOf(0) * 3.5})  // its start and first point
        if (Flat(p, at) < 4) return false;
    if (InHideShot(at, kind, 0)) return false;
    for (size_t k = 0; k < legs_.size(); ++k) {
        const StageSpec& s = level_.stages[k];
        V spot = legs_[k].stop + RightOf(legs_[k].heading) * 2.2;
        if (Flat(spot, at) > kClueRadius) continue;
        if (OfWrongCard(s, kind, "")) return false;
    }
    return true;
}

// Screen shapes from a tall phone to a wide window: every hide shot must hold at each.
constexpr double kAspects[] = {9 / 19.5, 9.0 / 16, 3.0 / 4, 16.0 / 9};

// The hide shot's lens and the rows of the picture the hide phase's UI leaves open come from
// the base: the camera brain's limits, the shot's field of view, the card row and the title.
void Builder::FrameHideShots(const Json& base) {
    const Json& protos = base["prototypes"];
    const Json* shot = nullptr;
    if (protos.contains("stageShots"))
        for (const Json& p : protos["stageShots"])
            if (p.value("id", "") == "hide{n}") shot = &p;
    if (!shot) return;
    lens_.fov = 55;
    if (shot->contains("components"))
        for (const Json& c : (*shot)["components"])
            if (c.value("type", "") == "VirtualCamera") lens_.fov = c.value("fieldOfView", 60.0);
    double refShort = 1080, cardTop = 325, titleBottom = 200;
    std::function<void(const Json&)> walk = [&](const Json& list) {
        for (const Json& o : list) {
            if (!o.is_object()) continue;
            if (o.contains("components"))
                for (const Json& c : o["components"]) {
                    if (c.value("type", "") == "CameraBrain") {
                        lens_.minHorizontal = c.value("minHorizontalFieldOfView", 0.0);
                        lens_.maxHorizontal = c.value("maxHorizontalFieldOfView", 0.0);
                    }
                    if (c.value("type", "") == "Canvas" && o.value("id", "") == "gameUI" && c.contains("referenceResolution"))
                        refShort = std::min(c["referenceResolution"][0].get<double>(), c["referenceResolution"][1].get<double>());
                }
            // The failure page comes in over a catch: its banner and button keep off the pair.
            if (o.value("id", "") == "pageFailed" && o.contains("children"))
                for (const Json& ch : o["children"])
                    if (const Json* r = ComponentOf(const_cast<Json&>(ch), "UIRect")) {
                        double y = (*r)["anchoredPosition"][1].get<double>(), h = (*r)["sizeDelta"][1].get<double>() / 2;
                        if ((*r)["anchorMin"][1].get<double>() == 1) pageTop_ = std::max(pageTop_, -y + h);
                        else pageBottom_ = std::max(pageBottom_, y + h);
                    }
            if (o.value("id", "") == "gameUI" && o.contains("children")) {
                titleBottom = 0;
                // The title and its bar; a stage's hint shows over its own phase only.
                for (const Json& ch : o["children"])
                    if (const Json* r = ch.value("id", "") == "stageHint" ? nullptr : ComponentOf(const_cast<Json&>(ch), "UIRect"))
                        if ((*r)["anchorMin"][1].get<double>() == 1)
                            titleBottom = std::max(titleBottom, -(*r)["anchoredPosition"][1].get<double>() + (*r)["sizeDelta"][1].get<double>() / 2);
            }
            if (o.contains("children")) walk(o["children"]);
        }
    };
    walk(base["objects"]);
    if (protos.contains("card"))
        if (const Json* r = ComponentOf(const_cast<Json&>(protos["card"]), "UIRect")) {
            size_t n = level_.stages.front().cards.size();
            double spacing = protos.value("cardSpacing", 330.0), width = protos.value("rowWidth", 1040.0);
            double scale = std::min(1.0, width / (spacing * static_cast<double>(n)));
            cardTop = (*r)["anchoredPosition"][1].get<double>() + (*r)["sizeDelta"][1].get<double>() / 2 * scale;
        }
    for (double a : kAspects) {
        // The UI keeps its size on the screen's shorter side.
        double unitsHigh = a < 1 ? refShort / a : refShort;
        openings_.push_back({a, cardTop / unitsHigh + 0.03, 1 - titleBottom / unitsHigh - 0.02});
        catchOpenings_.push_back({a, pageBottom_ / unitsHigh + 0.03, 1 - pageTop_ / unitsHigh - 0.03});
    }
    auto extent = [&](const std::string& kind) {
        auto it = extents_.find(kind);
        if (it != extents_.end()) return it->second;
        P3 lo, hi;
        if (!TemplateExtent(dataDir_, kind, lo, hi)) lo = {-0.5, 0, -0.5}, hi = {0.5, 1, 0.5};
        return extents_[kind] = {lo, hi};
    };
    for (const StageSpec& st : level_.stages)
        for (const std::string& c : st.cards) extent(c);
    extent("Seeker Body");
    for (size_t k = 0; k < legs_.size(); ++k) {
        const Leg& leg = legs_[k];
        V spot = leg.stop + RightOf(leg.heading) * 2.2;
        std::vector<Corners> boxes;
        auto [rlo, rhi] = extent("Runner Body");
        boxes.push_back(BoxAt({leg.stop.x, 0, leg.stop.z}, leg.heading, rlo, rhi));
        boxes.push_back(BoxAt({spot.x, 0, spot.z}, leg.heading, {-0.9, 0, -0.9}, {0.9, 0.1, 0.9}));
        // Clues are made out when they stand tall enough (a margin over the rule's 3%, the box
        // being the template's whole extent).
        std::vector<double> tall(boxes.size(), 0.0);
        for (const PlacedProp& p : level_.stages[k].props) {
            // Lookalikes are meant to be seen beside the clues, so the shot frames them too.
            if (!p.clue && !p.lookalike) continue;
            V at = spot + RightOf(leg.heading) * p.right + Forward(leg.heading) * p.ahead + Up(p.up);
            auto [lo, hi] = extent(p.kind);
            boxes.push_back(BoxAt({at.x, at.y, at.z}, leg.heading + p.yaw, lo, hi, 0.1));
            tall.push_back(0.045);
        }
        // What the level itself places of a wrong card's kind must stay out of the picture.
        std::vector<Corners> avoid;
        const StageSpec& st = level_.stages[k];
        for (size_t j = 0; j < legs_.size(); ++j) {
            V other = legs_[j].stop + RightOf(legs_[j].heading) * 2.2;
            for (const PlacedProp& p : level_.stages[j].props) {
                if (j == k && p.lookalike) continue;
                if (!OfWrongCard(st, p.kind, ColourOf(level_.stages[j], p))) continue;
                V at = other + RightOf(legs_[j].heading) * p.right + Forward(legs_[j].heading) * p.ahead + Up(p.up);
                auto [lo, hi] = extent(p.kind);
                avoid.push_back(BoxAt({at.x, at.y, at.z}, legs_[j].heading + p.yaw, lo, hi, 0.3));
            }
        }
        ShotPose pose = FrameBoxes(boxes, tall, avoid, leg.heading, lens_, openings_);
        if (!pose.found) Fail(level_.stages[k].line, "stage " + std::to_string(k + 1) + ": no hide shot frames its spot and clues at every screen shape; bring the clues nearer the spot");
        hideShots_.push_back(pose);
    }
}

ShotPose Builder::FrameNoHideShot(size_t k, const Json& proto) const {
    if (hideShots_.empty()) return {};
    Lens lens = lens_;
    if (proto.contains("components"))
        for (const Json& c : proto["components"])
            if (c.value("type", "") == "VirtualCamera") lens.fov = c.value("fieldOfView", 60.0);
    const std::vector<Opening>& open = catchOpenings_;
    const Leg& leg = legs_[k];
    auto box = [&](const std::string& kind, V at) {
        auto it = extents_.find(kind);
        P3 lo{-0.5, 0, -0.5}, hi{0.5, 1.9, 0.5};
        if (it != extents_.end()) lo = it->second.first, hi = it->second.second;
        return BoxAt({at.x, 0, at.z}, leg.heading, lo, hi, 0.3);
    };
    std::vector<Corners> boxes = {box("Runner Body", leg.stop), box("Seeker Body", k < seeker_.size() ? seeker_[k].wait : SeekerWait(leg))};
    return FrameBoxes(boxes, {}, {}, leg.heading + 90, lens, open);
}

// Whether scenery of `kind` at `at` would show in the hide shot of a stage where it is a wrong
// card. Its box is taken round, so that it holds whichever way the scenery is turned.
bool Builder::InHideShot(V at, const std::string& kind, double) const {
    if (hideShots_.empty()) return false;
    for (size_t k = 0; k < hideShots_.size(); ++k) {
        if (!OfWrongCard(level_.stages[k], kind, "")) continue;
        auto it = extents_.find(kind);
        P3 lo{-1, 0, -1}, hi{1, 4, 1};
        if (it != extents_.end()) {
            double r = 0;
            for (double v : {it->second.first.x, it->second.first.z, it->second.second.x, it->second.second.z}) r = std::max(r, std::fabs(v));
            lo = {-r, it->second.first.y, -r}, hi = {r, it->second.second.y, r};
        }
        Corners box = BoxAt({at.x, at.y, at.z}, 0, lo, hi, 0.4);
        for (const Opening& o : openings_)
            if (Seen(hideShots_[k], lens_, o.aspect, box)) return true;
    }
    return false;
}

// What is placed first wins, as Free then turns away later things close to it. Needs Route done
// and props_ filled. A refused place keeps its number, so names may skip one but do not repeat.
Json Builder::Decor() {
    Json decor = Json::array();
    auto place = [&](Json o, V at, const std::string& kind, double clearance = 6.5) {
        if (!Free(at, kind, clearance)) return;
        placed_.push_back(at);
        decor.push_back(std::move(o));
    };
    // Needs a list that is not empty, which each caller tests first.
    auto pick = [](const std::vector<std::string>& cycle, size_t i) { return cycle[i % cycle.size()]; };
    for (size_t s = 0; s < segments_.size(); ++s) {
        const Segment& g = segments_[s];
        V f = Forward(g.heading), r = RightOf(g.heading);
        double len = Flat(g.start, g.end);
        std::string pre = s == 0 ? "" : "S" + std::to_string(s);
        double a0 = g.first ? -10 : 2;
        // Places are 12 m apart and must fit whole: a first segment of 50 m has five, at -10, 2,
        // 14, 26 and 38.
        for (int i = 0; a0 + 12 * i + 12 <= len; ++i) {
            double a = a0 + 12 * i;
            size_t n = static_cast<size_t>(i);
            if (!setting_->farLeft.empty()) {
                std::string kind = pick(setting_->farLeft, n);
                V at = g.start + f * a - r * 11;
                // The yaw turns the object's +Z to the right, towards the route; benches on the
                // right side get -90 for the same reason. The names HouseL, TreeR and PineL stay
                // whatever the kind is.
                Json o = Prop(pre + "HouseL" + std::to_string(i), kind, at, g.heading + 90);
                // Only templates whose name begins with "House" get the obstacle component and a
                // rotation in every case.
                if (kind.rfind("House", 0) == 0) {
                    o["components"].push_back(Json{{"type", "NavObstacle"}, {"useColliderBounds", false}, {"center", Json::array({0, 1.5, 0})},
                                                   {"size", Json::array({4, 3, 4})}});
                    // A house's rotation is written even when it is none.
                    Yaw(o, g.heading + 90, true);
                }
                place(std::move(o), at, kind);
            }
            if (!setting_->right.empty()) {
                std::string kind = pick(setting_->right, n);
                V at = g.start + f * (a + 4) + r * 9;
                place(Prop(pre + "TreeR" + std::to_string(i), kind, at, 0), at, kind);
            }
            if (!setting_->nearLeft.empty()) {
                std::string kind = pick(setting_->nearLeft, n);
                V at = g.start + f * (a + 6) - r * 7.5;
                place(Prop(pre + "PineL" + std::to_string(i), kind, at, 0), at, kind);
            }
            if (!setting_->everyThird.empty() && i % 3 == 1) {
                V at = g.start + f * a + r * 6.8;
                place(Prop(pre + "Bench" + std::to_string(i), setting_->everyThird, at, g.heading - 90), at, setting_->everyThird);
            }
        }
    }
    V f = Forward(finalHeading_), r = RightOf(finalHeading_);
    // Both rows stand past the end, 12 m and 8.5 m, so the last leg never comes within the 5 m;
    // the test guards against earlier legs that bend back this way.
    for (int j = 0; j < 8; ++j) {
        if (!setting_->endRow.empty()) {
            std::string kind = pick(setting_->endRow, static_cast<size_t>(j));
            V at = final_ + f * 12 + r * (-30 + 8 * j);
            Json o = Prop("HouseEnd" + std::to_string(j), kind, at, finalHeading_);
            Yaw(o, finalHeading_, true);
            place(std::move(o), at, kind, 5);
        }
        if (!setting_->endTrees.empty()) {
            std::string kind = pick(setting_->endTrees, static_cast<size_t>(j));
            V at = final_ + f * 8.5 + r * (-26 + 8 * j);
            place(Prop("TreeEnd" + std::to_string(j), kind, at, 0), at, kind, 5);
        }
    }
    return decor;
}

Json Builder::Spots(const Json& proto) {
    Json list = Json::array();
    for (size_t k = 0; k < legs_.size(); ++k) {
        const StageSpec& s = level_.stages[k];
        const Leg& leg = legs_[k];
        int n = static_cast<int>(k) + 1;
        V at = leg.stop + RightOf(leg.heading) * 2.2;
        Json spot = Numbered(proto, n);
        spot["position"] = Vec(at);
        Yaw(spot, leg.heading);
        Json disguises = Json::array(), refs = Json::array();
        for (size_t c = 0; c < s.cards.size(); ++c) {
            std::string id = "disguise" + std::to_string(n) + "_" + std::to_string(c);
            Json d = Object(s.cards[c], {});
            d["id"] = id;
            d["components"] = Json::array({Json{{"type", "PropInstance"}, {"prop", s.cards[c]}}});
            if (s.colours.size() == s.cards.size()) d["components"][0]["tint"] = ColourJson(s.colours[c]);
            disguises.push_back(d);
            refs.push_back("#" + id);
        }
        if (spot.contains("children"))
            for (auto& c : spot["children"]) disguises.push_back(c);
        spot["children"] = disguises;
        if (Json* h = ComponentOf(spot, "HidePosition")) {
            (*h)["hideIndex"] = n;
            (*h)["transforms"] = refs;
            bool lookalikes = false;
            for (const PlacedProp& p : s.props) lookalikes = lookalikes || p.lookalike;
            if (lookalikes) (*h)["lookalikes"] = true;
        }
        list.push_back(spot);
        list.push_back(Point("Caught" + std::to_string(n), "caught" + std::to_string(n), at));
    }
    return list;
}

Json Builder::Cards(const Json& proto, const Json& layout) {
    // The row keeps the base's spacing while it fits the row's width, and shrinks beyond.
    size_t n = level_.stages.front().cards.size();
    for (const StageSpec& s : level_.stages) n = std::max(n, s.cards.size());
    // With 330 and 1040, three cards take 990 and keep full size at -330, 0 and 330. Four would
    // take 1320, so the scale is about 0.788 and they stand at -390, -130, 130 and 390.
    double spacing = layout.value("cardSpacing", 330.0), width = layout.value("rowWidth", 1040.0);
    double scale = std::min(1.0, width / (spacing * static_cast<double>(n)));
    Json cards = Json::array();
    for (size_t i = 0; i < n; ++i) {
        Json c = Numbered(proto, static_cast<int>(i) + 1);
        double x = (static_cast<double>(i) - (static_cast<double>(n) - 1) / 2) * spacing * scale;
        if (Json* rect = ComponentOf(c, "UIRect")) (*rect)["anchoredPosition"][0] = Num(x);
        // Counts from 1, as a stage's `right` does, which Patch writes to correctShifter.
        if (Json* card = ComponentOf(c, "Card")) (*card)["itemIndex"] = static_cast<int>(i) + 1;
        if (scale < 1) c["scale"] = Json::array({Num(scale), Num(scale), 1});
        cards.push_back(c);
    }
    return cards;
}

void Builder::Patch(Json& objects) {
    const size_t n = level_.stages.size();
    Json shifter = Json::array(), caught = Json::array(), points = Json::array(), targets = Json::array(), catches = Json::array();
    for (size_t k = 0; k < n; ++k) {
        shifter.push_back(level_.stages[k].right);
        caught.push_back("#caught" + std::to_string(k + 1));
        catches.push_back("#catch" + std::to_string(k + 1));
    }
    for (size_t k = 0; k <= n; ++k) points.push_back("#point" + std::to_string(k));
    for (size_t t = 0; t < 2 * n + 2; ++t) targets.push_back("#target" + std::to_string(t));
    auto patch = [&](const std::string& id, const std::string& type, const std::function<void(Json&)>& f) {
        Json* o = FindId(objects, id);
        Json* c = o ? ComponentOf(*o, type) : nullptr;
        if (!c) problems_.push_back(level_.file + ": the base has no " + type + " on an object with id '" + id + "'");
        else f(*c);
    };
    patch("gm", "GameManager", [&](Json& c) {
        c["correctShifter"] = shifter;
        c["hidePositons"] = caught;
    });
    patch("runner", "PlayerController", [&](Json& c) {
        c["speed"] = Num(level_.runnerSpeed);
        c["scenePoints"] = points;
        // The fixed caught angles of the original level suit a route north through three stages;
        // any other level faces each caught pose the same way from its own leg.
        bool fixed = n <= 3;
        for (const Leg& l : legs_) fixed = fixed && l.heading == 0;
        if (!fixed) {
            static const double pattern[] = {135, -135, -45};
            Json angles = Json::array();
            for (size_t k = 0; k < n; ++k) angles.push_back(Num(Normalised(legs_[k].heading + pattern[k % 3])));
            c["caughtAngles"] = angles;
        }
    });
    patch("seeker", "EnemyController", [&](Json& c) {
        c["runSpeed"] = Num(level_.seekerRun);
        c["walkSpeed"] = Num(level_.seekerWalk);
        c["targets"] = targets;
        c["catchPos"] = catches;
        Json looks = Json::array();
        for (size_t k = 0; k < n; ++k)
            if (level_.stages[k].secondLook) looks.push_back(static_cast<int>(k) + 1);
        if (!looks.empty()) c["secondLooks"] = looks;
    });
    if (Json* seeker = FindId(objects, "seeker")) (*seeker)["position"] = Vec(V{} - Forward(0) * 6 - RightOf(0) * 3.5);
    // A stage after the first begins with the seeker at the point past the stage before, where
    // it stands once the disguise fooled it. A base without the second chance has nothing to fill.
    if (Json* retry = FindId(objects, "rewards"); retry && ComponentOf(*retry, "StageRetry"))
        patch("rewards", "StageRetry", [&](Json& c) {
            Json starts = Json::array({-1});
            for (size_t k = 1; k < n; ++k) starts.push_back(static_cast<int>(2 * k));
            c["seekerTargets"] = starts;
        });
    patch("gameUI", "GameUIManager", [&](Json& c) {
        c["hideTime"] = Num(level_.hide);
        Json cards = Json::array();
        size_t count = 0;
        for (const StageSpec& s : level_.stages) count = std::max(count, s.cards.size());
        for (size_t i = 0; i < count; ++i) cards.push_back("#card" + std::to_string(i + 1) + "/Card");
        c["cards"] = cards;
        Json later = Json::array(), hides = Json::array();
        bool ownHides = false;
        for (size_t k = 0; k < n; ++k) {
            const StageSpec& s = level_.stages[k];
            Json sprites = Json::array(), names = Json::array();
            for (size_t i = 0; i < s.cards.size(); ++i) {
                sprites.push_back(SpriteFile(s.cards[i], s.colours.size() == s.cards.size() ? s.colours[i] : std::string()));
                names.push_back(s.cards[i]);
            }
            if (k < 3) {
                c["sprite_" + std::to_string(k + 1)] = sprites;
                c["name_" + std::to_string(k + 1)] = names;
            } else {
                later.push_back(Json{{"sprites", sprites}, {"names", names}});
            }
            double hide = s.hide > 0 ? s.hide : level_.hide;
            ownHides = ownHides || hide != level_.hide;
            hides.push_back(Num(hide));
        }
        for (size_t k = n; k < 3; ++k) {
            c.erase("sprite_" + std::to_string(k + 1));
            c.erase("name_" + std::to_string(k + 1));
        }
        if (!later.empty()) c["laterStages"] = later;
        // A colour stage tints its cards' pictures as its disguises are tinted.
        Json tints = Json::array();
        bool anyTint = false;
        for (size_t k = 0; k < n; ++k) {
            const StageSpec& s = level_.stages[k];
            Json row = Json::array();
            if (s.colours.size() == s.cards.size())
                for (const std::string& colour : s.colours) row.push_back(ColourJson(colour));
            anyTint = anyTint || !row.empty();
            tints.push_back(Json{{"colours", row}});
        }
        if (anyTint) c["stageTints"] = tints;
        if (ownHides) c["stageHideTimes"] = hides;
    });
    // The base's hint over a hide phase shows at the stage that gives one; without, it goes.
    const StageSpec* hinted = nullptr;
    int hintedStage = 0;
    for (size_t k = 0; k < n; ++k)
        if (!level_.stages[k].hint.empty()) hinted = &level_.stages[k], hintedStage = static_cast<int>(k) + 1;
    std::function<bool(Json&)> hint = [&](Json& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            Json& o = list[i];
            if (o.value("id", "") == "stageHint") {
                if (!hinted) {
                    list.erase(i);
                    return true;
                }
                if (Json* label = ComponentOf(o, "TextLabel")) (*label)["text"] = hinted->hint;
                if (Json* when = ComponentOf(o, "FXOnHidePhase")) (*when)["stage"] = hintedStage;
                return true;
            }
            if (o.contains("children") && hint(o["children"])) return true;
        }
        return false;
    };
    hint(objects);
    if (!hinted)
        if (Json* ui = ComponentOf(*FindId(objects, "gameUI"), "GameUIManager"))
            if (ui->contains("onPhaseEnding")) {
                Json calls = Json::array();
                for (const Json& c : (*ui)["onPhaseEnding"])
                    if (c.value("target", "").rfind("#stageHint/", 0) != 0) calls.push_back(c);
                (*ui)["onPhaseEnding"] = calls;
            }
    // The setting's loops take the place of the base's street ones, wherever the base plays them.
    for (Json& o : objects)
        if (o.contains("components"))
            for (Json& c : o["components"]) {
                if (c.value("type", "") != "EventFeedback") continue;
                const std::string sound = c.value("audioData", "");
                if (sound == "assets/audio/ambience.json" && !setting_->ambience.empty()) c["audioData"] = setting_->ambience;
                if (sound == "assets/audio/music_street.json" && !setting_->music.empty()) c["audioData"] = setting_->music;
            }
    if (setting_->light) {
        for (Json& o : objects) {
            if (o.value("tag", "") == "MainCamera")
                if (Json* cam = ComponentOf(o, "Camera")) (*cam)["backgroundColor"] = Json::array({Num(setting_->sky.x), Num(setting_->sky.y), Num(setting_->sky.z), 1});
            if (o.value("name", "") == "Sun")
                if (Json* sun = ComponentOf(o, "Light")) {
                    (*sun)["color"] = Json::array({Num(setting_->sun.x), Num(setting_->sun.y), Num(setting_->sun.z), 1});
                    (*sun)["intensity"] = Num(setting_->sunIntensity);
                }
        }
    }
}

Json Builder::Build(const Json& base) {
    problemsBefore_ = problems_.size();
    auto s = Settings().find(level_.setting);
    if (s == Settings().end()) {
        std::string known;
        for (const auto& [name, _] : Settings()) known += (known.empty() ? "" : ", ") + name;
        Fail(level_.settingLine, "setting: '" + level_.setting + "' is not one of " + known);
        return {};
    }
    setting_ = &s->second;
    for (const StageSpec& st : level_.stages) {
        for (size_t i = 0; i < st.cards.size(); ++i) {
            const std::string& c = st.cards[i];
            std::string colour = st.colours.size() == st.cards.size() ? st.colours[i] : std::string();
            if (!TemplateExists(c)) Fail(st.cardsLine, "card '" + c + "' names no template (data/resources/" + c + ".json)");
            else if (!std::filesystem::is_regular_file(std::filesystem::path(dataDir_) / SpriteFile(c, colour)))
                Fail(st.cardsLine, "card '" + c + "' has no picture (data/" + SpriteFile(c, colour) + "; the card-pictures tool makes one" +
                                       (colour.empty() ? "" : ", from '" + c + ":" + colour + "'") + ")");
        }
        for (const PlacedProp& p : st.props)
            if (!TemplateExists(p.kind)) Fail(p.line, "'" + p.kind + "' names no template (data/resources/" + p.kind + ".json)");
    }
    if (!base.contains("objects") || !base.contains("prototypes")) {
        problems_.push_back(level_.file + ": the base file holds no objects and prototypes");
        return {};
    }
    if (problems_.size() > problemsBefore_) return {};
    Route();
    if (!RouteKeepsClear() || !PlanSeeker()) return {};
    FrameHideShots(base);
    Json groundSlot = Ground();
    if (!ExtentHolds()) return {};

    // Props the level places by its spots come first, so the scenery keeps clear of them.
    Json clues = Json::array();
    for (size_t k = 0; k < legs_.size(); ++k) {
        const Leg& leg = legs_[k];
        V spot = leg.stop + RightOf(leg.heading) * 2.2;
        int j = 0;
        for (const PlacedProp& p : level_.stages[k].props) {
            V at = spot + RightOf(leg.heading) * p.right + Forward(leg.heading) * p.ahead + Up(p.up);
            std::string name = p.kind + (p.clue ? " Clue" : p.lookalike ? " Lookalike" : " Prop") + std::to_string(k + 1) + "_" + std::to_string(j++);
            clues.push_back(Prop(name, p.kind, at, leg.heading + p.yaw));
            if (std::string colour = ColourOf(level_.stages[k], p); !colour.empty())
                clues.back()["components"][0]["tint"] = ColourJson(colour);
            props_.push_back(at);
        }
    }

    const size_t n = level_.stages.size();
    Json route = Json::array(), runnerTriggers = Json::array(), seekerRoute = Json::array(), seekerTriggers = Json::array();
    static const char* stopNames[] = {"First", "Second", "Third"};
    for (size_t k = 0; k < n; ++k) {
        const Leg& leg = legs_[k];
        double next = k + 1 < n ? legs_[k + 1].heading : finalHeading_;
        route.push_back(Point("ScenePoint" + std::to_string(k), "point" + std::to_string(k), leg.point, next));
        Json stop = Trigger(k < 3 ? stopNames[k] : "Stop" + std::to_string(k + 1), "", leg.stop + Up(1), {3, 2, 1}, leg.heading);
        if (k >= 3) stop["components"].push_back(Json{{"type", "StageStop"}, {"stage", static_cast<int>(k) + 1}});
        runnerTriggers.push_back(stop);
    }
    V ff = Forward(finalHeading_), fr = RightOf(finalHeading_);
    // The last leg ends at the vehicle's door, beside the cross road.
    route.push_back(Point("ScenePoint" + std::to_string(n), "point" + std::to_string(n), final_ + ff * 0.9 - fr * 4.2, finalHeading_));
    // The seeker is sent on at the start and on each leg after a stage.
    runnerTriggers.push_back(Trigger("EnemyChase0", "EnemyChase", Forward(0) * 4 + Up(1), {3, 2, 1}, 0));
    for (size_t k = 0; k < n; ++k) {
        double h = k + 1 < n ? legs_[k + 1].heading : finalHeading_;
        runnerTriggers.push_back(Trigger("EnemyChase" + std::to_string(k + 1), "EnemyChase", legs_[k].point + Forward(h) * 6 + Up(1), {3, 2, 1}, h));
    }
    runnerTriggers.push_back(Trigger("EscapeGate", "Escape", final_ + ff * 0.3 - fr * 4 + Up(1), {2.6, 2, 0.8}, finalHeading_));

    // The seeker's lane runs 3.5 m left of the route: a point before each spot where it waits,
    // one past it where it stands once the disguise fooled it, crossing on its way the trigger
    // that sends the runner on, and the end where it turns back (PlanSeeker chose them).
    seekerRoute.push_back(Point("Target0", "target0", V{} - Forward(0) * 1 - RightOf(0) * 3.5));
    for (size_t k = 0; k < n; ++k) {
        const SeekerStage& st = seeker_[k];
        seekerRoute.push_back(Point("Target" + std::to_string(2 * k + 1), "target" + std::to_string(2 * k + 1), st.wait));
        seekerRoute.push_back(Point("Target" + std::to_string(2 * k + 2), "target" + std::to_string(2 * k + 2), st.stand));
        seekerTriggers.push_back(Trigger("NextScene" + std::to_string(k + 1), "NextScene", st.pass + Up(1), {2.4, 2, 1}, st.passYaw));
    }
    seekerRoute.push_back(Point("Target" + std::to_string(2 * n + 1), "target" + std::to_string(2 * n + 1), lastPoint_));
    for (size_t k = 0; k < n; ++k)
        seekerRoute.push_back(Point("CatchPos" + std::to_string(k + 1), "catch" + std::to_string(k + 1), seeker_[k].search));
    seekerTriggers.push_back(Trigger("TurnBack", "Back", turnBack_ + Up(1), turnBackSize_, finalHeading_));

    // The vehicle waits on the cross road and drives off to the right of the route's end. A
    // route that ends heading north keeps the vehicle's own drive along world X.
    const Json& protos = base["prototypes"];
    Json vehicle = protos.contains("vehicle") ? protos["vehicle"] : Json{{"name", "Vehicle"}, {"components", Json::array({Json{{"type", "VehicleManager"}, {"speed", 6}}})}};
    vehicle["position"] = Vec(final_ + ff * 2 - fr * 4);
    if (Normalised(finalHeading_) != 0) {
        // The vehicle faces the way it will drive; its car keeps its nose that way.
        Yaw(vehicle, finalHeading_ + 90);
        if (Json* m = ComponentOf(vehicle, "VehicleManager")) (*m)["alongForward"] = true;
        for (Json& c : vehicle["children"])
            if (c.value("name", "") == "Car") Yaw(c, -90);
    }

    Json fireworks = Object("Fireworks", {});
    fireworks["id"] = "fireworks";
    fireworks["components"] = Json::array();
    Json bursts = Json::array();
    if (protos.contains("fireworks"))
        for (const Json& b : protos["fireworks"]) bursts.push_back(Placed(b, final_, finalHeading_));
    fireworks["children"] = bursts;

    // The shots of each stage stand where the original first stage has them, turned with the leg.
    Json stageShots = Json::array(), stageDirections = Json::array(), stageVcams = Json::array(), endShots = Json::array();
    for (size_t k = 0; k < n; ++k) {
        int number = static_cast<int>(k) + 1;
        if (protos.contains("stageShots"))
            for (const Json& p : protos["stageShots"]) {
                stageShots.push_back(Placed(Numbered(p, number), legs_[k].stop, legs_[k].heading));
                ShotPose framed = p.value("id", "") == "noHide{n}" ? FrameNoHideShot(k, p) : ShotPose{};
                if (p.value("id", "") == "hide{n}" && k < hideShots_.size()) framed = hideShots_[k];
                if (framed.found) {
                    const ShotPose& pose = framed;
                    stageShots.back()["position"] = Vec({pose.position.x, pose.position.y, pose.position.z});
                    stageShots.back()["rotation"] = Json::array({Num(pose.pitch), Num(std::fmod(pose.yaw + 720, 360)), 0});
                }
            }
        if (protos.contains("stageDirections"))
            for (const Json& p : protos["stageDirections"]) stageDirections.push_back(Numbered(p, number));
        if (protos.contains("stageVcams"))
            for (const Json& p : protos["stageVcams"]) stageVcams.push_back(Numbered(p, number));
    }
    if (protos.contains("endShots"))
        for (const Json& p : protos["endShots"]) endShots.push_back(Placed(p, final_, finalHeading_));

    std::map<std::string, Json> slots;
    slots["stageShots"] = stageShots;
    slots["stageDirections"] = stageDirections;
    slots["stageVcams"] = stageVcams;
    slots["endShots"] = endShots;
    slots["ground"] = groundSlot;
    slots["decor"] = Json::array({Group("Decor", Decor())});
    slots["route"] = Json::array({Group("Route", route)});
    slots["runnerTriggers"] = Json::array({Group("RunnerTriggers", runnerTriggers)});
    slots["seekerRoute"] = Json::array({Group("SeekerRoute", seekerRoute)});
    slots["seekerTriggers"] = Json::array({Group("SeekerTriggers", seekerTriggers)});
    slots["spots"] = Spots(base["prototypes"]["spot"]);
    slots["vehicle"] = Json::array({vehicle});
    slots["fireworks"] = Json::array({fireworks});
    slots["clues"] = clues.empty() ? Json::array() : Json::array({Group("Clues", clues)});
    slots["cards"] = Cards(base["prototypes"]["card"], base["prototypes"]);

    std::set<std::string> used;
    // Any array of the base may hold slots: objects, children, components, lists of a field.
    std::function<Json(const Json&)> fill = [&](const Json& j) -> Json {
        if (j.is_object()) {
            Json copy = Json::object();
            for (auto it = j.begin(); it != j.end(); ++it) copy[it.key()] = fill(it.value());
            return copy;
        }
        if (!j.is_array()) return j;
        Json out = Json::array();
        for (const Json& e : j) {
            if (e.is_object() && e.size() == 1 && e.contains("slot")) {
                std::string slot = e["slot"].get<std::string>();
                auto it = slots.find(slot);
                if (it == slots.end()) {
                    problems_.push_back(level_.file + ": the base names an unknown slot '" + slot + "'");
                    continue;
                }
                used.insert(slot);
                for (const Json& g : it->second) out.push_back(g);
                continue;
            }
            out.push_back(fill(e));
        }
        return out;
    };
    Json scene = Json::object();
    scene["objects"] = fill(base["objects"]);
    for (const auto& [name, _] : slots)
        if (!used.count(name)) problems_.push_back(level_.file + ": the base has no slot '" + name + "'");
    Patch(scene["objects"]);
    if (problems_.size() > problemsBefore_) return {};
    return scene;
}

} // namespace

Json BuildScene(const LevelSpec& level, const Json& base, const std::string& dataDir, std::vector<std::string>& problems) {
    return Builder(level, dataDir, problems).Build(base);
}

// level-gen --check compares this text byte for byte with the file, so a change of indent or
// ending makes the written scenes out of date.
std::string SceneText(const Json& scene) { return scene.dump(1) + "\n"; }

} // namespace hs::levels

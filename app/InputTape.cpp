/*
 * Turns a run's input into JSON lines and back. While recording, the constructor writes the header
 * and FrameBegun then adds one line per frame, both through WriteLine. For a replay, ReadTape goes
 * through the text line by line: the first line with content must be the header, and later ones
 * pass through ParseFrame and are packed into a Tape by AddFrame. BeforeFrame then hands those
 * frames to the world one at a time through Tape::Frame. The row writers and ParseFrame must agree
 * on the shape of a row, so a change on one side needs its match on the other.
 */
#include "app/InputTape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/FileRead.h"
#include "engine/platform/Display.h"

// g++ 12 at -O2 follows the parent fix-up of the diagnostics build, inlined into every json
// made from a string (the recorder's rows and the parser's values alike), into its object
// branch and reports a map header outside the 32-byte string (-Warray-bounds). That branch
// never runs for a string; the warning is silenced for the library's code in this file only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#include <nlohmann/json.hpp>
#pragma GCC diagnostic pop

namespace hs::app {
namespace {

using nlohmann::json;

// Ten fingers moving deliver a few dozen events a frame. Each tap may start game work whose
// cost grows with what the frame already started, so a frame is held to this many.
constexpr size_t kMaxEventsPerFrame = 1000;

const char* PointerKindName(PointerEvent::Kind k) {
    switch (k) {
    case PointerEvent::Kind::Down: return "down";
    case PointerEvent::Kind::Up: return "up";
    case PointerEvent::Kind::Move: return "move";
    }
    // Reached only by a value that is none of the three kinds; the row then still holds a word
    // that PointerKindFromName accepts.
    return "move";
}

// The order of the pushes is the format: ParseFrame expects the name at 0 and the state at 1, and
// refuses a row of any other length.
json KeyRow(const KeyEvent& k) {
    json e = json::array();
    e.push_back(KeyName(k.key));
    e.push_back(k.down);
    return e;
}

// ParseFrame reads these by position too: kind at 0, x at 1, y at 2, id at 3.
json PointerRow(const PointerEvent& p) {
    json e = json::array();
    e.push_back(PointerKindName(p.kind));
    e.push_back(p.position.x);
    e.push_back(p.position.y);
    e.push_back(p.pointerId);
    return e;
}

// On false `k` keeps its old value, so the caller must not use it then.
bool PointerKindFromName(const std::string& s, PointerEvent::Kind& k) {
    if (s == "down") k = PointerEvent::Kind::Down;
    else if (s == "up") k = PointerEvent::Kind::Up;
    else if (s == "move") k = PointerEvent::Kind::Move;
    else return false;
    return true;
}

// Owns one line's events until AddFrame copies them into the tape, which is why a single object
// can serve the whole file.
struct ParsedFrame {
    float dt = 0;
    std::vector<KeyEvent> keys;
    std::vector<PointerEvent> pointers;
    std::optional<std::array<int, 4>> display;
};

// Throws std::runtime_error with the field at fault. `f` is reused from frame to frame.
void ParseFrame(const json& j, ParsedFrame& f) {
    // Without these resets a line that leaves a field out would repeat the previous frame's events
    // or its display change.
    f.keys.clear();
    f.pointers.clear();
    f.display.reset();
    if (!j.is_object()) throw std::runtime_error("a frame must be an object");
    if (!j.contains("dt") || !j["dt"].is_number()) throw std::runtime_error("/dt: must be a number");
    f.dt = j["dt"].get<float>();
    // Written as a negated >= so that a NaN fails as well; `f.dt < 0` would let it through.
    if (!(f.dt >= 0) || f.dt > 10) throw std::runtime_error("/dt: must be from 0 to 10 seconds");
    if (j.contains("keys")) {
        const json& keys = j["keys"];
        if (!keys.is_array()) throw std::runtime_error("/keys: must be an array");
        if (keys.size() > kMaxEventsPerFrame)
            throw std::runtime_error("/keys: more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame");
        for (size_t i = 0; i < keys.size(); ++i) {
            const json& k = keys[i];
            std::string at = "/keys/" + std::to_string(i);
            // The whole shape is tested before a value is read, so a bad row is reported with its
            // place in the frame, not with the JSON library's own type error.
            if (!k.is_array() || k.size() != 2 || !k[0].is_string() || !k[1].is_boolean())
                throw std::runtime_error(at + ": must be [name, down]");
            Key key = KeyFromName(k[0].get<std::string>());
            // An unknown name refuses the tape: with the event dropped, the replay would no longer
            // be the recorded run.
            if (key == Key::Unknown) throw std::runtime_error(at + "/0: unknown key \"" + k[0].get<std::string>() + "\"");
            f.keys.push_back({key, k[1].get<bool>()});
        }
    }
    if (j.contains("pointers")) {
        const json& ps = j["pointers"];
        if (!ps.is_array()) throw std::runtime_error("/pointers: must be an array");
        if (ps.size() > kMaxEventsPerFrame)
            throw std::runtime_error("/pointers: more than " + std::to_string(kMaxEventsPerFrame) + " events in one frame");
        for (size_t i = 0; i < ps.size(); ++i) {
            const json& p = ps[i];
            std::string at = "/pointers/" + std::to_string(i);
            if (!p.is_array() || p.size() != 4 || !p[0].is_string() || !p[1].is_number() || !p[2].is_number() ||
                !p[3].is_number_integer())
                throw std::runtime_error(at + ": must be [kind, x, y, id]");
            PointerEvent e;
            if (!PointerKindFromName(p[0].get<std::string>(), e.kind))
                throw std::runtime_error(at + "/0: must be down, up or move");
            // Out of range a narrowing read would give an infinite position or a wrapped id.
            for (size_t c : {size_t{1}, size_t{2}})
                if (!(std::fabs(p[c].get<double>()) <= std::numeric_limits<float>::max()))
                    throw std::runtime_error(at + "/" + std::to_string(c) + ": out of range");
            // A double holds both int limits exactly, so the range test is sound for a signed or
            // an unsigned JSON integer. An id of 4294967296 is refused here where a direct read as
            // int could wrap it to 0.
            double id = p[3].get<double>();
            if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
                throw std::runtime_error(at + "/3: out of range");
            e.position = Vec2{p[1].get<float>(), p[2].get<float>()};
            e.pointerId = p[3].get<int>();
            f.pointers.push_back(e);
        }
    }
    if (j.contains("display")) {
        const json& d = j["display"];
        bool ok = d.is_array() && d.size() == 4;
        // `ok` carries the array and size test into the loop, so no element is touched when there
        // are not four. Reading 64 bits matters: 4294967297 is refused, where a 32-bit read could
        // turn it into a valid 1.
        for (size_t i = 0; ok && i < 4; ++i)
            ok = d[i].is_number_integer() && d[i].get<int64_t>() >= 1 && d[i].get<int64_t>() <= 65536;
        if (!ok)
            throw std::runtime_error(
                "/display: must be [pixel width, pixel height, window width, window height], each from 1 to 65536");
        f.display = std::array<int, 4>{d[0].get<int>(), d[1].get<int>(), d[2].get<int>(), d[3].get<int>()};
    }
}

} // namespace

// `i` must be below FrameCount(). The spans point into this tape's arrays, so AddFrame, Trim or
// the end of the tape can leave them dangling.
TapeFrame Tape::Frame(size_t i) const {
    TapeFrame f;
    f.dt = dt_[i];
    // A frame's events start where the previous frame's end. With keysEnd_ {2, 2, 5}, frame 0 has
    // events 0 and 1, frame 1 has none, and frame 2 starts at 2 and has three.
    uint32_t k0 = i ? keysEnd_[i - 1] : 0, p0 = i ? pointersEnd_[i - 1] : 0;
    f.keys = std::span<const KeyEvent>(keys_.data() + k0, keysEnd_[i] - k0);
    f.pointers = std::span<const PointerEvent>(pointers_.data() + p0, pointersEnd_[i] - p0);
    // Only frames that carried a size have an entry, so the search may land on a later one and the
    // frame number must still be compared. With entries for frames 0 and 40, frame 7 finds 40 and
    // gets no display.
    auto d = std::lower_bound(displays_.begin(), displays_.end(), static_cast<uint32_t>(i),
                              [](const auto& e, uint32_t frame) { return e.first < frame; });
    if (d != displays_.end() && d->first == i) f.display = d->second;
    return f;
}

void Tape::AddFrame(float dt, const std::vector<KeyEvent>& keys, const std::vector<PointerEvent>& pointers,
                    const std::optional<std::array<int, 4>>& display) {
    // Must come before the push to dt_: the size of dt_ is the index of the frame being added only
    // until then. Frames are appended in order, which keeps displays_ sorted for the search in
    // Frame.
    if (display) displays_.emplace_back(static_cast<uint32_t>(dt_.size()), *display);
    dt_.push_back(dt);
    keys_.insert(keys_.end(), keys.begin(), keys.end());
    pointers_.insert(pointers_.end(), pointers.begin(), pointers.end());
    // Taken after the inserts, since an end is one past the frame's last event. In a tape read
    // from a file of at most 64 MiB the counts fit 32 bits, as each event takes several bytes of
    // text.
    keysEnd_.push_back(static_cast<uint32_t>(keys_.size()));
    pointersEnd_.push_back(static_cast<uint32_t>(pointers_.size()));
}

void Tape::Trim() {
    dt_.shrink_to_fit();
    keysEnd_.shrink_to_fit();
    pointersEnd_.shrink_to_fit();
    keys_.shrink_to_fit();
    pointers_.shrink_to_fit();
    displays_.shrink_to_fit();
}

std::optional<Tape> ReadTape(const std::string& path, std::string& error) {
    std::string text;
    // The recorder stops at the same bound, so a tape it completes is never too long to be read
    // here.
    if (ReadBoundedFile(path, kMaxTapeBytes, "a tape", text, error) != FileRead::Read) {
        error = path + ": " + (error == "no such file" ? std::string("cannot be read") : error);
        return std::nullopt;
    }
    Tape tape;
    ParsedFrame frame;
    size_t lineNo = 0;
    bool header = false;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // A last line without a newline is still read: its end becomes the text's size, and `at`
        // then lies past it and ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        ++lineNo;
        // Blank lines are skipped after they are counted, so the number in an error is the one an
        // editor shows.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        // With exceptions off, bad text comes back as a discarded value and is tested below.
        json j = json::parse(line, nullptr, false);
        std::string where = path + ":" + std::to_string(lineNo);
        if (j.is_discarded()) {
            error = where + ": not valid JSON";
            return std::nullopt;
        }
        if (!header) {
            // Each field's type is looked at before its value: a mistyped header is one line.
            auto format = j.is_object() ? j.find("format") : j.end();
            if (!j.is_object() || format == j.end() || !format->is_string() || *format != "hideseek-input") {
                error = where + ": /format: not a recorded input file";
                return std::nullopt;
            }
            auto version = j.find("version");
            if (version == j.end() || !version->is_number_integer() || *version != 1) {
                error = where + ": /version: only version 1 is known";
                return std::nullopt;
            }
            if (j.contains("seed")) {
                if (!j["seed"].is_number_unsigned()) {
                    error = where + ": /seed: must be a non-negative whole number";
                    return std::nullopt;
                }
                tape.seed = j["seed"].get<uint64_t>();
            }
            if (auto level = j.find("level"); level != j.end()) {
                if (!level->is_string() || level->get_ref<const std::string&>().empty()) {
                    error = where + ": /level: must be the name or path of a level";
                    return std::nullopt;
                }
                tape.level = level->get<std::string>();
            }
            header = true;
            continue;
        }
        try {
            ParseFrame(j, frame);
            tape.AddFrame(frame.dt, frame.keys, frame.pointers, frame.display);
        } catch (const std::exception& e) {
            std::string what = e.what();
            error = where + ": " + (what.rfind("/", 0) == 0 ? what : ": " + what);
            return std::nullopt;
        }
    }
    // Also reached by a file of blank lines only. A header with no frames after it is accepted,
    // and a replay of it is finished from the start.
    if (!header) {
        error = path + ": empty; not a recorded input file";
        return std::nullopt;
    }
    tape.Trim();
    return tape;
}

InputRecorder::InputRecorder(const std::string& path, std::optional<uint64_t> seed, const std::string& level)
    : path_(path) {
    // A failed open leaves Ok() false, so the FrameBegun calls that follow return at once.
    if (!out_.Open(path)) return;
    // The library writes an object's keys in sorted order, not in the order set here; ReadTape
    // looks them up by name.
    json h = json::object();
    h["format"] = "hideseek-input";
    h["version"] = 1;
    h["level"] = level;
    if (seed) h["seed"] = *seed;
    WriteLine(h.dump() + '\n');
}

void InputRecorder::WriteLine(const std::string& line) {
    // Counted before the write, so the line that would cross the bound is never written. From then
    // on overflow_ keeps Ok() false, and Finish() will not commit the file.
    written_ += line.size();
    // Past the bound the tape could not be replayed: the recording fails as on a full disk.
    if (written_ > kMaxTapeBytes)
        overflow_ = "cannot be written (longer than the " + std::to_string(kMaxTapeBytes) + " bytes a tape may have)";
    else if (Ok()) out_.Write(line);
}

void InputRecorder::FrameBegun(World& world) {
    if (!Ok()) return;
    const Input& in = world.GetInput();
    json f = json::object();
    // The float is widened to a double and printed with enough digits to read back as the same
    // float, so the replay steps by exactly this time.
    f["dt"] = world.GetTime().unscaledDeltaTime;
    if (!in.KeyEvents().empty()) {
        json keys = json::array();
        for (const KeyEvent& k : in.KeyEvents()) {
            keys.push_back(KeyRow(k));
        }
        f["keys"] = keys;
    }
    const Display& d = world.System<Display>();
    std::array<int, 4> display{d.PixelWidth(), d.PixelHeight(), d.WindowWidth(), d.WindowHeight()};
    // lastDisplay_ starts empty and so differs from any size: the first recorded frame always
    // carries its display.
    if (display != lastDisplay_) {
        f["display"] = display;
        lastDisplay_ = display;
    }
    if (!in.PointerEvents().empty()) {
        json ps = json::array();
        for (const PointerEvent& p : in.PointerEvents()) {
            ps.push_back(PointerRow(p));
        }
        f["pointers"] = ps;
    }
    WriteLine(f.dump() + '\n');
}

float InputReplayer::BeforeFrame(World& world, float dt) {
    Input& in = world.GetInput();
    // Comes before the Finished() test, so live input queued by then is dropped after the tape's
    // end as well; from there only the caller's own dt is used.
    in.ClearQueued();
    if (Finished()) return dt;
    // The spans in `f` look into tape_, which stays unchanged while the events are queued below.
    const TapeFrame f = tape_.Frame(next_++);
    if (f.display) display_ = f.display;
    if (display_) world.System<Display>().SetSize((*display_)[0], (*display_)[1], (*display_)[2], (*display_)[3]);
    for (const KeyEvent& k : f.keys) in.QueueKey(k.key, k.down);
    for (const PointerEvent& p : f.pointers) in.QueuePointer(p);
    return f.dt;
}

} // namespace hs::app

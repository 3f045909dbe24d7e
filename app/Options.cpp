/*
 * Turns the command line's words into an Options value, and holds the text that --help shows.
 * ParseOptions walks the words once, left to right, and each option it knows writes its own field:
 * a repeated option with a single value keeps the last one, while the --verify and --check lists
 * grow. The first bad word or value ends the walk with an error message. Rules between two options
 * are checked after the walk, so their order on the command line does not matter. The small
 * helpers judge the text of a value only; none of them looks at the disk.
 */
#include "app/Options.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <sstream>

#include "engine/data/DataLimits.h"

namespace hs::app {
namespace {

// The whole text must be the number: "12x" stops at the x, so p is not the end and the result is
// false. Empty text, a leading space or plus sign, and a value too large for T fail as well. After
// "12x" `out` already holds 12, so a caller must test the result before using it.
template <class T> bool ParseNumber(const std::string& s, T& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Five characters is the shortest match, as in "a.wav". A bare ".wav" is too short, and "out/.wav"
// fails because the character before the dot is the slash. Case does not count: "MIX.WAV" passes.
bool HasWavExtension(const std::string& path) {
    if (path.size() < 5) return false;
    std::string ext = path.substr(path.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 0x7F become where char is signed.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".wav" && path[path.size() - 5] != '/';
}

// The extension of the path's last name, lower case; empty when it has none.
std::string Extension(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is taken
    // as the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    size_t dot = name.find_last_of('.');
    // A dot in first place marks a hidden name, not an extension: ".png" gives empty text,
    // "shot.PNG" gives ".png", and "shot." gives ".".
    if (dot == std::string::npos || dot == 0) return {};
    std::string ext = name.substr(dot);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Without the cast, the bytes of UTF-8 letters would be negative where char is signed, and would
// count as below 0x20.
bool HasControlCharacter(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace

// Nothing ties this text to ParseOptions: a new option, a changed range or another --autoplay word
// has to be written in both.
std::string UsageText() {
    return "usage: hideseek [options]\n"
           "  --help                  show this text and exit\n"
           "  --version               print the version and exit\n"
           "  --level PATH|NAME       play a scene file or a scene of the data folder\n"
           "  --data-dir DIR          read data from DIR\n"
           "  --headless              run without a window or sound device\n"
           "  --frames N              stop after N frames\n"
           "  --autoplay MODE         a bot taps cards: right, wrong, none, random, or look (by\n"
           "                          what the hide-phase picture shows, at --size, 540x960)\n"
           "  --seed N                seed the random generator\n"
           "  --screenshot FILE.png   write a screenshot (at --at-frame N; without it, half a second into the first hide phase)\n"
           "  --at-frame N            the frame the screenshot is taken at\n"
           "  --record FILE           record input to FILE\n"
           "  --replay FILE           replay input from FILE\n"
           "  --check FILE...         validate scene, template and asset files and exit\n"
           "  --verify LEVEL...       play each level with the bot (right, wrong at each\n"
           "                          stage, none) and exit 2 unless each ends as it must\n"
           "  --campaign              play the campaign's levels in order (the default with\n"
           "                          a window and no --level)\n"
           "  --reset-progress        start the campaign over from level 1\n"
           "  --fullscreen            start fullscreen\n"
           "  --windowed              start in a window\n"
           "  --size WxH              window size in pixels\n"
           "  --lang CODE             language of the texts (en, fr, ...)\n"
           "  --state-dir DIR         where analytics and logs are written\n"
           "  --audio-out FILE.wav    write the run's sound mix, in step with game time\n"
           "  --verbose               print more\n"
           "  --expect OUTCOME        exit with status 3 unless the level ends so: escaped or caught\n"
           "controls: tap or click a card; Space starts the level; R restarts it;\n"
           "          Alt+Enter toggles fullscreen and Escape leaves it;\n"
           "          Ctrl+Q or closing the window quits\n";
}

// Parsing starts at args[0], so the program's name must not be in `args`: it would be refused as
// an unknown option. On failure the result still carries the options read so far, so look at
// `error` before using them.
ParseResult ParseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    auto fail = [&](std::string msg) {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::string inlineValue;
        bool hasInline = false;
        // Splits at the first '=' only, so "--level=a=b" gives the value "a=b".
        if (a.rfind("--", 0) == 0) {
            if (auto eq = a.find('='); eq != std::string::npos) {
                inlineValue = a.substr(eq + 1);
                a = a.substr(0, eq);
                hasInline = true;
            }
        }
        // Gives the text after '=' if there was one, else the next word, whatever it starts with.
        // Moving `i` keeps the loop from reading that word again as an option. Text after '=' may
        // be empty, which counts as a value here, so each caller has to refuse it.
        auto value = [&](std::string& out) -> bool {
            if (hasInline) {
                out = inlineValue;
                return true;
            }
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--version") o.version = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--verbose" || a == "-v") o.verbose = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--windowed") o.windowed = true;
        else if (a == "--campaign") o.campaign = true;
        else if (a == "--reset-progress") o.resetProgress = true;
        else if (a == "--verify") {
            // Takes words up to the next one that starts with "--": "--verify a b --headless"
            // lists a and b. A value after '=' comes first in the list.
            o.verifyMode = true;
            if (hasInline) o.verify.push_back(inlineValue);
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.verify.push_back(args[++i]);
            if (o.verify.empty()) return fail("--verify needs at least one level");
            if (std::find(o.verify.begin(), o.verify.end(), std::string()) != o.verify.end())
                return fail("--verify: an empty level name");
        } else if (a == "--check") {
            o.checkMode = true;
            if (hasInline) o.check.push_back(inlineValue);
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.check.push_back(args[++i]);
            if (o.check.empty()) return fail("--check needs at least one file");
        } else if (a == "--level" || a == "--data-dir" || a == "--screenshot" || a == "--record" ||
                   a == "--replay" || a == "--lang" || a == "--state-dir" || a == "--audio-out") {
            // value() has to run before the empty test, since it fills `v`. As empty values are
            // refused, an empty field later means the option was not given. The last else below
            // takes whatever name is left, so a name added to this condition needs its own branch
            // or it would set stateDir.
            if (!value(v) || v.empty()) return fail(a + " needs a value");
            if (a == "--level") o.level = v;
            else if (a == "--data-dir") o.dataDir = v;
            else if (a == "--screenshot") {
                // Screenshots are PNG: another extension would name a file that is not what it says.
                // A name without one (a device, a plain name) takes PNG bytes as it is.
                if (std::string ext = Extension(v); !ext.empty() && ext != ".png")
                    return fail("--screenshot: '" + EchoText(v, limits::kStringBytes) + "' is not a .png file name");
                o.screenshot = v;
            }
            else if (a == "--record") o.record = v;
            else if (a == "--replay") o.replay = v;
            else if (a == "--lang") {
                // The code reaches the log and the terminal: a newline in it would forge a line.
                if (HasControlCharacter(v)) return fail("--lang: '" + EchoText(v) + "' is not a language code");
                o.lang = v;
            }
            else if (a == "--audio-out") {
                // Stricter than --screenshot: a name with no extension is refused too.
                if (!HasWavExtension(v)) return fail("--audio-out: '" + v + "' is not a .wav file name");
                o.audioOut = v;
            } else o.stateDir = v;
        } else if (a == "--frames" || a == "--at-frame") {
            long n = 0;
            if (!value(v)) return fail(a + " needs a number");
            if (!ParseNumber(v, n) || n < 0) return fail(a + ": '" + v + "' is not a whole number of frames");
            (a == "--frames" ? o.frames : o.screenshotFrame) = n;
        } else if (a == "--seed") {
            // No test for a sign is needed: from_chars takes no minus for an unsigned type, so
            // "-1" fails to parse.
            uint64_t n = 0;
            if (!value(v)) return fail("--seed needs a number");
            if (!ParseNumber(v, n)) return fail("--seed: '" + v + "' is not a non-negative whole number");
            o.seed = n;
        } else if (a == "--autoplay") {
            if (!value(v)) return fail("--autoplay needs one of right, wrong, none, random, look");
            if (v == "right") o.autoplay = Autoplay::Right;
            else if (v == "wrong") o.autoplay = Autoplay::Wrong;
            else if (v == "none") o.autoplay = Autoplay::None;
            else if (v == "random") o.autoplay = Autoplay::Random;
            else if (v == "look") o.autoplay = Autoplay::Look;
            else return fail("--autoplay: '" + v + "' is not one of right, wrong, none, random, look");
        } else if (a == "--expect") {
            if (!value(v)) return fail("--expect needs escaped or caught");
            if (v != "escaped" && v != "caught") return fail("--expect: '" + v + "' is not escaped or caught");
            o.expect = v;
        } else if (a == "--size") {
            if (!value(v)) return fail("--size needs WxH");
            // The npos test must come first: for "540" both substr calls would return the whole
            // text and pass as 540 by 540. Only the first 'x' splits, so "540x960x2" fails on
            // "960x2".
            auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384)
                return fail("--size: '" + v + "' is not WxH with each side from 64 to 16384");
            o.size = std::make_pair(w, h);
        } else {
            // Quotes args[i] rather than `a`, so the message shows the word as typed, with any
            // "=value" part.
            return fail("unknown option '" + args[i] + "' (try --help)");
        }
    }
    if (o.fullscreen && o.windowed) return fail("--fullscreen and --windowed exclude each other");
    if (o.screenshotFrame && o.screenshot.empty()) return fail("--at-frame needs --screenshot");
    if (o.campaign && !o.level.empty()) return fail("--campaign and --level exclude each other");
    return r;
}

} // namespace hs::app

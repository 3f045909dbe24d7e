#pragma once
// What one world is run with, handed to it when it is made and kept for its life: the data
// folder its scenes, templates, assets and language tables come from, the language it speaks,
// where its fonts, analytics lines and navigation caches go, where its sound goes, and the seed
// of its random generator. The
// engine's services read these from the world they serve, so two worlds in one process (a
// test, a tool, the verify runs) each keep their own. A plain struct: what is left out keeps
// the default a test or a tool wants (the working directory's "data", the environment's
// language, no files written, sound mixed offscreen).
//
// What stays process-wide, set once at start-up: the log's sink and verbosity (one terminal,
// one log file), and the sound library's start (OpenAL reads its drivers once per process).
#include <cstdint>
#include <string>

namespace hs {

// Loopback: mixed offscreen only. Device: played by OpenAL on the sound card in real time.
// LoopbackAndDevice: mixed offscreen frame by frame (so it can be written sample-exact) and that
// mix streamed to the sound card as well.
enum class AudioOutput { Loopback, Device, LoopbackAndDevice };

struct WorldSettings {
    // Scenes, templates, assets and localisation/ live under it.
    std::string dataDir = "data";
    // A language code ("fr", "pt_BR"); empty asks the environment.
    std::string language;
    // Where shipped fonts are looked for first; empty: only the system's fonts.
    std::string fontDir;
    // The analytics lines' file; empty: the XDG state directory's analytics.jsonl.
    std::string analyticsPath;
    // Where built navigation meshes are kept between runs; empty keeps none.
    std::string navCacheDir;
    AudioOutput soundOutput = AudioOutput::Loopback;
    // Seeds the world's random generator.
    uint64_t seed = 1;
};

} // namespace hs

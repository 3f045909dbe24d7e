#pragma once
// The rules a level scene must keep to be played to its end, beyond what the loader checks:
// every stage has its stop trigger, its card contents and a hiding spot with one disguise
// object per card; every right card is a card of the row; the runner's route, the seeker's
// patrol, the catch points and the caught places are long enough for the stage count; and the
// answer can be read from the hide-phase picture (app/PictureRule.h). A scene without both a level controller and a runner is not a level
// and has no rules.
#include <string>
#include <vector>

#include "engine/data/FieldCodec.h"

namespace hs {
class World;
}

namespace hs::app {

struct PictureProblem;

// Checks the level built in `world` from `objects` (the scene file's root objects, for the
// JSON pointers of the problems); appends "file: /pointer: message" lines.
void CheckLevelRules(World& world, const std::string& file, const Json& objects, std::vector<std::string>& problems);

// Builds the scene file at `path` in a world of its own, with templates and assets from
// `dataDir`, and checks it as above; a campaign asset must name scenes of `dataDir`, each once.
// Any other file, or one the loader refuses, adds nothing here: the loader's check reports it.
void CheckLevelFile(const std::string& path, const std::string& dataDir, std::vector<std::string>& problems);

// The same for a scene's text, as a tool that has just made it checks it; the problems of the
// hide-phase pictures are also handed out whole in `picture`, to be told by the tool's own
// lines. False, with the loader's problems, when the text is no scene.
bool CheckLevelText(const std::string& file, const std::string& text, const std::string& dataDir, std::vector<std::string>& problems,
                    std::vector<PictureProblem>* picture = nullptr);

} // namespace hs::app

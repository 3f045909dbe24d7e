#pragma once
// A data folder of a test's own under the build tree: the shipped templates, assets and
// language tables (hard-linked where the file system can, else copied) with a scenes folder
// that starts empty, so a test can write levels that load as the shipped ones do.
#include <filesystem>
#include <string>

#include "engine/data/FieldCodec.h"

namespace hs::test {

std::filesystem::path ScratchDataDir(const std::string& name);
// The shipped scene of that name, parsed.
Json ShippedScene(const std::string& name);
// Writes `scene` as scenes/<name>.json of `dataDir` and returns the file's path.
std::filesystem::path WriteScene(const std::filesystem::path& dataDir, const std::string& name, const Json& scene);
// The first object named `name` anywhere in the scene's tree, or null.
Json* FindObject(Json& scene, const std::string& name);
// The object's first component of `type`, or null.
Json* FindComponent(Json& object, const std::string& type);

} // namespace hs::test

#pragma once
// Reads scene, template and asset files under one data folder, checks everything in them, and
// builds scene objects from files that passed. A file is first read in full without touching
// any world (components are created as loose prototypes so that references can be checked);
// only a file with no problem reaches Build. Problems are lines "file: /json/pointer: message".
// The loader owns the assets it loaded (one object per path) and the checked templates.
#include <memory>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/World.h"
#include "engine/data/DataLimits.h"
#include "engine/data/FieldCodec.h"

namespace hs {

class Asset;

// A checked scene or template file, ready to build.
class DataBlueprint final : public SceneBlueprint {
public:
    std::string file;     // as named in problems: relative to the data folder when it is inside it
    Json objects;         // the list of root objects
    bool single = false;  // a template written as its one root object: pointers start at its keys
};

class DataLoader {
public:
    enum class Kind { Scene, Template, Asset };

    // The folder is fixed for the loader's life: what it caches was read from there.
    explicit DataLoader(std::string dataDir = "data");
    const std::string& DataDir() const { return dataDir_; }

    // A name or path to a file relative to the data folder: scenes by name are
    // scenes/<name>.json, templates and resource assets by name resources/<name>.json, and
    // anything with a '/' or ending in ".json" a path under the data folder. Names and paths
    // that are absolute or contain ".." are refused.
    bool Resolve(const std::string& nameOrPath, Kind kind, std::string& relativePath, std::string& error) const;
    std::string FullPath(const std::string& relativePath) const;
    // Whether the file a relative path names lies outside the data folder once its links are
    // followed (LeadsOutOf); such a file is never read.
    bool Outside(const std::string& relativePath) const;

    // Null, with every problem appended, when the file cannot be loaded.
    std::shared_ptr<const DataBlueprint> PrepareScene(const std::string& nameOrPath, std::vector<std::string>& problems);
    // Checked once per path, then cached.
    std::shared_ptr<const DataBlueprint> PrepareTemplate(const std::string& nameOrPath, std::vector<std::string>& problems);
    // A scene or template document given as text; `file` names it in problems.
    std::shared_ptr<const DataBlueprint> PrepareText(const std::string& file, const std::string& text,
                                                     std::vector<std::string>& problems);

    // Checks one file of any kind (scene, template or asset), named by a path on disk. What
    // loads but will not behave as meant (a kept object holding a one-per-scene component) goes
    // to `warnings`, in the problems' form, without refusing the file.
    bool CheckFile(const std::string& path, std::vector<std::string>& problems,
                   std::vector<std::string>* warnings = nullptr);
    // The same checks of a file's text; `file` names it in problems (and, inside the data
    // folder, is where a template reading itself would be found).
    bool CheckText(const std::string& file, const std::string& text, std::vector<std::string>& problems);

    // Builds the blueprint's objects under `parent` in one construction pass: every creation
    // hook runs before the call returns (unless a pass is already open). Returns the roots.
    std::vector<SceneObject*> Build(World& world, const DataBlueprint& blueprint, Transform* parent = nullptr);

    // An asset by path or resource name, loaded once. `expected` is the field's type (null:
    // the file's "type" decides); `isT` tests the result. Null with problems appended.
    std::shared_ptr<Asset> LoadAsset(const std::string& pathOrName, const std::type_info* expected,
                                     bool (*isT)(const Asset*), std::vector<std::string>& problems);
    // Every asset loaded so far (the ones the loaded scenes and templates name).
    template <class F> void ForEachAsset(F&& f) const {
        for (const auto& [path, asset] : assets_)
            if (asset) f(*asset);
    }

private:
    friend class DocumentReader;
    std::shared_ptr<const DataBlueprint> PrepareParsed(const std::string& file, const Json& doc,
                                                       std::vector<std::string>& problems);
    std::shared_ptr<Asset> ReadAssetDocument(const std::string& file, const Json& doc, const std::type_info* expected,
                                             std::vector<std::string>& problems);

    std::string dataDir_;
    std::unordered_map<std::string, std::shared_ptr<Asset>> assets_;
    std::unordered_map<std::string, std::shared_ptr<const DataBlueprint>> templates_;
    // Files being read, outermost first: a template met again while it is read contains itself.
    std::vector<std::string> loading_;
    bool Loading(const std::string& file) const;
    std::vector<std::string>* warnings_ = nullptr;  // while CheckFile runs
};

} // namespace hs

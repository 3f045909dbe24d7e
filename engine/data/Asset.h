#pragma once
// Base of data assets: objects read from files under the data folder (JSON files holding a
// registered asset type's fields, or other files an asset type reads itself). The resource
// cache owns loaded assets; fields hold them through AssetRef<T>. An asset owned by a shared
// pointer can hand out further shared references to itself.
#include <memory>
#include <string>
#include <vector>

namespace hs {

class Asset : public std::enable_shared_from_this<Asset> {
public:
    Asset() = default;
    virtual ~Asset() = default;
    Asset(const Asset&) = delete;
    Asset& operator=(const Asset&) = delete;

    // Where it was loaded from, relative to the data folder ("assets/sounds/click.json").
    const std::string& Path() const { return path_; }
    // The registered type name.
    std::string TypeName() const;

    // After the fields of a JSON asset were read: derive what the fields imply. What cannot be
    // used (a name that matches nothing, say) goes to `problems` as "/json/pointer: message";
    // any problem refuses the file, as a wrong field would.
    virtual void OnLoaded(std::vector<std::string>& problems) {}
    // For an asset type kept in a file of its own format (an image, a sound): read it.
    // False, with one line in `error`, when the file cannot be used.
    virtual bool LoadFile(const std::string& fullPath, std::string& error);

    // The note that may stand for a file still on its way (see AudioClip): the loader passes such
    // a file's path to LoadFile, and the asset type decides whether it can load from the note.
    static std::string PendingNotePath(const std::string& fullPath) { return fullPath + ".pending"; }

private:
    friend class DataLoader;
    std::string path_;
};

} // namespace hs

#pragma once
// The scene's registry of cameras: the main camera, for code that maps world points onto the
// screen, and a named list of virtual cameras of which one is meant to be live at a time.
// Writing the live name deactivates the camera that was live and activates the named one; the
// camera brain then frames whatever is active. The scene owns the registry and the cameras;
// cameras that are not in the list are never touched.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace hs {

class Camera;
class VirtualCamera;

class CameraManager : public Component {
public:
    struct CameraInfo {
        std::string name;
        Ref<VirtualCamera> cam;
    };

    // The last one created wins; never cleared.
    static Ref<CameraManager> instance;

    Ref<Camera> main;
    std::vector<CameraInfo> vcams;
    // Its editor value names the camera that is live at the start.
    std::string curVCamName;

    const std::string& CurVCamName() const { return curVCamName; }
    // A name that no entry carries is stored but leaves the live camera as it is.
    void SetCurVCamName(const std::string& value);
    VirtualCamera* CurVCam() const;

    void OnCreate() override;
    void OnStart() override;

private:
    HS_REFLECT_FRIEND(CameraManager);
    Ref<VirtualCamera> curVCam;
};

} // namespace hs

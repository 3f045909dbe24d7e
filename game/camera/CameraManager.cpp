#include "game/camera/CameraManager.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/vcam/VirtualCamera.h"

namespace hs {

Ref<CameraManager> CameraManager::instance;

namespace {
void SetCamActive(const Ref<VirtualCamera>& cam, bool active) {
    if (VirtualCamera* c = cam.Get()) c->Owner().SetActive(active);
}
} // namespace

void CameraManager::OnCreate() { instance = this; }

void CameraManager::OnStart() {
    // Every entry carrying the name is made live, so with duplicates the last one is curVCam.
    for (const CameraInfo& info : vcams) {
        if (info.name == curVCamName) {
            curVCam = info.cam;
            SetCamActive(info.cam, true);
        } else {
            SetCamActive(info.cam, false);
        }
    }
}

void CameraManager::SetCurVCamName(const std::string& value) {
    curVCamName = value;
    const CameraInfo* found = nullptr;
    for (const CameraInfo& info : vcams)
        if (info.name == value) {
            found = &info;
            break;
        }
    if (!found) return;
    // Deactivation first: naming the live camera again turns it off and on.
    SetCamActive(curVCam, false);
    curVCam = found->cam;
    SetCamActive(curVCam, true);
}

VirtualCamera* CameraManager::CurVCam() const { return curVCam.Get(); }

using CameraInfo = CameraManager::CameraInfo;
HS_RECORD(CameraInfo) {
    type.Field("name", &CameraInfo::name);
    type.Field("cam", &CameraInfo::cam);
}

HS_COMPONENT(CameraManager) {
    type.Field("main", &CameraManager::main);
    type.Field("vcams", &CameraManager::vcams);
    type.Field("curVCamName", &CameraManager::curVCamName);
    type.Method("SetCurVCamName", &CameraManager::SetCurVCamName);
}

} // namespace hs

/*
 * Notices a newly loaded scene by its load count and makes room in each list for the scene's
 * components, once per frame for two frames.
 */
#include "engine/render/RenderLists.h"

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/PostVolume.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"

namespace hs {

void RenderLists::FrameUpdate(const Time&) {
    if (loads_ != GetWorld().SceneLoadCount()) {
        loads_ = GetWorld().SceneLoadCount();
        fitFrames_ = 2;
    }
    if (fitFrames_ == 0) return;
    // A load first seen on frame 10 fits the lists on frames 10 and 11; frame 12 returns above,
    // sparing the scan of the world.
    --fitFrames_;
    meshes_.Fit(GetWorld());
    models_.Fit(GetWorld());
    sprites_.Fit(GetWorld());
    lines_.Fit(GetWorld());
    particles_.Fit(GetWorld());
    texts_.Fit(GetWorld());
    lights_.Fit(GetWorld());
    outlines_.Fit(GetWorld());
    postVolumes_.Fit(GetWorld());
    cameras_.Fit(GetWorld());
}

} // namespace hs

#pragma once
// Draws a glTF model (Model) at its scene object's transform. Under an Animator (on this object
// or a parent) the model takes the pose of the state that plays: the state's clip names the
// model's animation of that name, stretched over the state's length, and a transition mixes
// the two states' animations by its weight. Without an animator, or for a clip the model does
// not have, the model stands at rest. Only what is drawn moves: transforms, colliders and the
// simulation never see the pose.
#include <vector>

#include "engine/core/Mat4.h"
#include "engine/data/AssetRef.h"
#include "engine/render/Material.h"
#include "engine/render/Model.h"
#include "engine/render/Renderer.h"

namespace hs {

class Animator;

class ModelRenderer : public Renderer {
public:
    AssetRef<Model> model;
    // Multiplies the model's own colours (through its "color" and the property block); none
    // leaves them as the file has them.
    MaterialRef material;

    // Whether the pose changes from frame to frame (an animator drives it).
    const Animator* Driver() const;
    // This frame's palette of the model (Model::Palette), driven by `animator` (may be null).
    void Pose(const Animator* animator, float* out) const;
    // Sizes the pose's scratch for the model, so that the first frame it is drawn in allocates
    // nothing (the renderer calls it for every model renderer as a scene loads).
    void Prepare() const;
    // The box the model may reach as its transform places it, whatever pose it takes.
    void WorldBounds(Vec3& min, Vec3& max) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    // Scratch for the pose, sized by the model once, so a steady frame allocates nothing.
    mutable std::vector<NodePose> pose_;
    mutable std::vector<Mat4> world_;
};

} // namespace hs

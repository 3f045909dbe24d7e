#pragma once
// Triangle meshes with normals and texture coordinates, and the built-in primitives scenes
// are composed of. Primitives are unit sized and centred on the origin (the plane is 10×10 in
// x-z facing +y; the capsule and cylinder are 2 high and 1 wide; the cone points up +y) and
// are generated once per process and shared.
#include <cstdint>
#include <vector>

#include "engine/core/Vector.h"

namespace hs {

enum class MeshKind { Box, Sphere, Capsule, Cylinder, Cone, Plane, Quad };

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

class Mesh {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // triangles, clockwise seen from outside (left-handed)

    Vec3 BoundsMin() const;
    Vec3 BoundsMax() const;

    static const Mesh& Primitive(MeshKind kind);
    static Mesh MakeBox();
    static Mesh MakeSphere(int slices = 24, int stacks = 16);
    static Mesh MakeCapsule(int slices = 24, int capStacks = 8);
    static Mesh MakeCylinder(int slices = 24);
    static Mesh MakeCone(int slices = 24);
    static Mesh MakePlane(float size = 10.0f);
    static Mesh MakeQuad();
};

} // namespace hs

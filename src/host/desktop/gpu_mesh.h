#pragma once
// The solid shapes' meshes in GL buffers, each with a second vertex array
// that also reads one placement, colour and shininess per instance, so that
// many like solids go in one draw.
#include <cstddef>

#include "host/desktop/gl.h"  // the one GL header
#include "host/desktop/mesh.h"

namespace desktop {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint instancedVao = 0;  // the same mesh, with the per-instance attributes
    GLsizei count = 0;
};

// One instance of a plain solid, as the instanced vertex shader reads it
// (attributes 3 to 11).
struct Instance {
    float model[16];
    float normal[9];
    float color[4];
    float shininess;
};

GpuMesh Upload(const mesh::Mesh& m);
void Release(GpuMesh& g);

// Points the instance attributes of the bound instanced vertex array at
// instance `first` of the bound instance buffer.
void PointInstances(size_t first);

}  // namespace desktop

/*
 * Puts a mesh into GL buffers and describes their layout for single and instanced drawing. Upload
 * makes two vertex arrays over one set of buffers; PointInstances then aims the second one's
 * instance attributes before a draw, and Release frees it all.
 */
#include "host/desktop/gpu_mesh.h"

#include "host/desktop/gl_program.h"

namespace desktop {

namespace {

// The mesh's own attributes, for the bound vertex array.
void PointMesh() {
    const auto stride = static_cast<GLsizei>(sizeof(mesh::Vertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(mesh::Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(mesh::Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(offsetof(mesh::Vertex, uv)));
}

}  // namespace

GpuMesh Upload(const mesh::Mesh& m) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(mesh::Vertex)),
                 m.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ebo);
    // The element buffer's binding belongs to the bound vertex array, so it is made again for the
    // instanced one below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    PointMesh();
    g.count = static_cast<GLsizei>(m.indices.size());
    // A second vertex array over the same buffers; its instance attributes
    // are pointed at the frame's instance buffer at each draw.
    glGenVertexArrays(1, &g.instancedVao);
    glBindVertexArray(g.instancedVao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    PointMesh();
    // Locations 3 to 6 take the model matrix, 7 to 9 the normal matrix, 10 the colour and 11 the
    // shininess. Divisor 1 moves them on once per instance instead of per vertex.
    for (GLuint a = 3; a <= 11; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return g;
}

// Resetting the struct leaves no deleted name behind to be drawn with.
void Release(GpuMesh& g) {
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ebo);
    glDeleteVertexArrays(1, &g.vao);
    glDeleteVertexArrays(1, &g.instancedVao);
    g = {};
}

// Needs the mesh's instancedVao and the instance buffer bound, as GL records both with each
// pointer. Starting at `first` lets several draws share one buffer.
void PointInstances(size_t first) {
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    const size_t base = first * sizeof(Instance);
    // A matrix attribute takes one location per column; these columns start 16 bytes apart.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            3 + c, 4, GL_FLOAT, GL_FALSE, stride,
            BufferOffset(base + offsetof(Instance, model) + size_t{c} * 4 * sizeof(float)));
    // Three columns of three floats, packed 12 bytes apart: offsets 0, 12 and 24 within the normal
    // matrix.
    for (GLuint c = 0; c < 3; ++c)
        glVertexAttribPointer(
            7 + c, 3, GL_FLOAT, GL_FALSE, stride,
            BufferOffset(base + offsetof(Instance, normal) + size_t{c} * 3 * sizeof(float)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(base + offsetof(Instance, color)));
    glVertexAttribPointer(11, 1, GL_FLOAT, GL_FALSE, stride,
                          BufferOffset(base + offsetof(Instance, shininess)));
}

}  // namespace desktop

#pragma once
// The mesh under construction while a graphic fills its geometry: a vertex list and a triangle
// index list. Graphics add their quads here, mesh effects rewrite the lists in component order,
// and the canvas renderer keeps the result. Every toolkit quad is added as TL, TR, BR, BL with
// the triangles (0, 1, 2) and (2, 3, 0).
//
// A triangle stream is the expanded form: three vertices per triangle, in index order; rebuilding
// from one gives a vertex per stream entry. Reads and writes by index are checked: an index out
// of range is logged and ignored. Main thread only.

#include <array>
#include <vector>

#include "host/math/color32.h"
#include "host/ui/ui_vertex.h"

namespace orv::host {

class VertexHelper {
 public:
  VertexHelper() = default;

  void Clear() {
    vertices_.clear();
    indices_.clear();
  }
  int currentVertCount() const { return static_cast<int>(vertices_.size()); }
  int currentIndexCount() const { return static_cast<int>(indices_.size()); }

  void AddVert(const UIVertex& v) { vertices_.push_back(v); }
  void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0);
  void AddTriangle(int i0, int i1, int i2) { indices_.insert(indices_.end(), {i0, i1, i2}); }
  // Four vertices TL, TR, BR, BL and their two triangles.
  void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);

  // Copies vertex `i` into `out`; false (out unchanged) when there is no such vertex.
  bool PopulateUIVertex(UIVertex& out, int i) const;
  void SetUIVertex(const UIVertex& v, int i);

  // The mesh as a triangle stream (replaces `stream`'s content).
  void GetUIVertexStream(std::vector<UIVertex>& stream) const;
  // Appends the stream's vertices and one triangle per three of them.
  void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);

  const std::vector<UIVertex>& vertices() const { return vertices_; }
  const std::vector<int>& indices() const { return indices_; }
  // Room for the expected size, so that a fill does not reallocate.
  void Reserve(int vertices, int indices) {
    vertices_.reserve(vertices);
    indices_.reserve(indices);
  }

 private:
  std::vector<UIVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace orv::host

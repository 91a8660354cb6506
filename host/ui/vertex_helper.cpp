/*
 * Appends geometry to the two lists and converts between indexed and expanded triangles. Indices
 * are absolute positions in the vertex list, so each append takes the vertex count first and
 * offsets its triangles by it.
 */
#include "host/ui/vertex_helper.h"

#include <string>

#include "host/log/host_log.h"

namespace orv::host {

// Normal, tangent and the other texture channels keep UIVertex's defaults.
void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0) {
  UIVertex v;
  v.position = position;
  v.color = color;
  v.uv0 = uv0;
  vertices_.push_back(v);
}

// With 8 vertices present, the new triangles are (8, 9, 10) and (10, 11, 8).
void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
  const int start = currentVertCount();
  vertices_.insert(vertices_.end(), quad.begin(), quad.end());
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
}

bool VertexHelper::PopulateUIVertex(UIVertex& out, int i) const {
  if (i < 0 || i >= currentVertCount()) {
    HostLog::LogError("VertexHelper: no vertex " + std::to_string(i) + " of " +
                      std::to_string(currentVertCount()));
    return false;
  }
  out = vertices_[i];
  return true;
}

void VertexHelper::SetUIVertex(const UIVertex& v, int i) {
  if (i < 0 || i >= currentVertCount()) {
    HostLog::LogError("VertexHelper: no vertex " + std::to_string(i) + " of " +
                      std::to_string(currentVertCount()));
    return;
  }
  vertices_[i] = v;
}

// Shared corners are duplicated: one quad of 4 vertices and 6 indices gives 6 entries.
void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
  stream.clear();
  stream.reserve(indices_.size());
  const int n = currentVertCount();
  for (int index : indices_) {
    if (index >= 0 && index < n) stream.push_back(vertices_[index]);
  }
  // A stray index (left by an effect) would shift every later triangle: cut to whole triangles.
  stream.resize(stream.size() - stream.size() % 3);
}

// Existing content stays, so replacing the mesh with an edited stream needs Clear first. One or
// two leftover vertices are dropped: 7 entries add 6 vertices and 2 triangles.
void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
  const int start = currentVertCount();
  const int whole = static_cast<int>(stream.size() - stream.size() % 3);
  vertices_.insert(vertices_.end(), stream.begin(), stream.begin() + whole);
  for (int i = 0; i < whole; i += 3) AddTriangle(start + i, start + i + 1, start + i + 2);
}

}  // namespace orv::host

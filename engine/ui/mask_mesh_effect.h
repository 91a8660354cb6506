#pragma once
// Replaces a graphic's mesh with a ring sector (a pie with inner radius 0; for round masks and
// radial fills) or, in polygon mode, with a fan over a free list of points. The ring's texture
// coordinates map the graphic's rectangle onto 0..1; a rectangle side of zero length maps to the
// middle (0.5) on that axis. A polygon point without its texture coordinate gets (0, 0) plus the
// offset. Main thread only.

#include <memory>
#include <vector>

#include "host/math/vector2.h"
#include "host/ui/base_mesh_effect.h"

namespace orv::host {
class Mesh;
class RectTransform;
}  // namespace orv::host

namespace orv {

class MaskMeshEffect : public host::BaseMeshEffect {
 public:
  bool _PolygonMesh = false;
  int32_t _PolygonMeshVertexCount = 3;  // kept with the template; not read here
  host::Vector2 _PolygonMeshPositionOffset;
  host::Vector2 _PolygonUVPositionOffset;
  float _PolygonMeshScale = 1;
  std::shared_ptr<host::Mesh> _CustomMesh;  // kept with the template; not read here
  host::Vector2 _Center;
  float _Radius = 0;
  float _InnerRadius = 0;
  float _ClosingAngle = 0;
  float _StartAngle = 0;
  int32_t _Segments = 0;
  host::Vector2 _MalformationVertor{1, 1};
  host::Vector2 _UVOffset;
  std::vector<host::Vector2> _Vertexs;
  std::vector<host::Vector2> _UVs;
  std::weak_ptr<host::RectTransform> rectTransform;
  host::Vector2 _UVScale;  // the rectangle's size when the effect started; not read here

  void ModifyMesh(host::VertexHelper& vh) override;
  // Marks the graphic wholly dirty (layout, mesh and material).
  void SetVerticesDirty();

  void Start() override;
  // The settings stored in a window template (their field names).
  void ReadTemplate(host::TemplateReader& data) override;
  std::shared_ptr<Component> Clone() const override;

 private:
  std::shared_ptr<host::RectTransform> CachedRect();
  void Polygon(host::VertexHelper& vh) const;
  void Ring(host::VertexHelper& vh);
};

}  // namespace orv

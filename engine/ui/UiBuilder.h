#pragma once
// Builds UI trees from content. Each node is an object:
//   "name"        required; the object's name (children are found by name paths "A/B").
//   "active"      bool, default true.
//   "canvas"      {"mode": "screen"|"world", "referenceResolution": [w, h], "match": 0..1,
//                  "sortingOrder": n, "faceCamera": bool}: makes the node a canvas.
//   "anchor"      [x, y]: both anchors at one point; or "anchorMin"/"anchorMax" [x, y];
//                 "stretch": true for anchors (0,0)-(1,1) with zero size.
//   "pivot", "position" (anchored position), "size" (size delta): [x, y].
//   "scale"       a number or [x, y, z]; "roll": degrees.
//   "image"       {"sprite": name, "color", "raycastTarget", "type": "simple"|"filled",
//                  "fillMethod": "horizontal"|"vertical"|"radial180"|"radial360", "fillOrigin",
//                  "fillAmount", "clockwise", "material": {"shader": "UI/Default"|"UI/Heartbeat"|
//                  "UI/DamageFrame"|"UI/Blur", "floats": {"_Speed": 1, ...}, "colors": {"_Color": ...}}}.
//   "text"        {"text", "fontSize", "color", "alignment": "upperLeft" ... "lowerRight", "wrap",
//                  "lineSpacing", "raycastTarget"}.
//   "button"      true or {"interactable": bool}.
//   "slider"      {"min", "max", "value", "wholeNumbers", "fill": path, "handle": path, "interactable"}.
//   "scroll"      {"content": path, "viewport": path, "vertical", "horizontal"}.
//   "mask"        true: clip the children.   "group": {"alpha", "interactable", "blocksRaycasts"}.
//   "children"    an array of nodes.
// Paths name descendants of the node. Anything wrong is a ContentError naming its path.
#include "engine/assets/Json.h"
#include "engine/core/Scene.h"

namespace engine {

GameObject& BuildUi(Scene& scene, const JsonNode& node, Transform* parent);

// A descendant by a path of names ("Panel/Text"); throws ContentError at `where` when there is none.
GameObject& FindUiPath(GameObject& root, const std::string& path, const JsonNode& where);

} // namespace engine

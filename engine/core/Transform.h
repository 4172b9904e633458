#pragma once
// Position, rotation and scale, with a parent and ordered children. World values are composed from the
// parents' (rotation and scale without shear) and cached until this transform or a parent changes.
//
// Change marks cost what changed: a move marks the transform and its children stale only as far as they
// were read since (below a stale transform everything is stale already), and its ancestors only up to
// the first already marked. Reading a pose or a version brings it, and its ancestors, up to date.
#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"

#include <functional>
#include <string_view>
#include <vector>

namespace engine {

enum class Space { World, Self };

class Transform;

// Told that a transform's world pose may have changed (it or a parent moved, turned or scaled), once
// until the pose is read again: a listener reads it (a position, a rotation or Version()) when it handles
// the change, and hears of the next one. Also told when its object's layer changes.
class TransformListener {
public:
    virtual void TransformChanged(int cookie) = 0;

protected:
    ~TransformListener() = default;
};

class Transform final : public Component {
public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    Quaternion localRotation() const { return localRotation_; }
    Vector3 localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalPosition(Vector3 p);
    void SetLocalRotation(Quaternion q);
    // Both at once: one change for the transform and its children instead of two.
    void SetLocalPositionAndRotation(Vector3 p, Quaternion q);
    void SetLocalScale(Vector3 s);
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    Vector3 lossyScale() const;
    void SetPosition(Vector3 p);
    void SetRotation(Quaternion q);
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

    void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
    void Translate(Vector3 delta, Space space = Space::Self);
    void Rotate(Vector3 eulerDegrees, Space space = Space::Self);

    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Matrix4x4 localToWorldMatrix() const;

    Transform* parent() const { return parent_; }
    Transform& root();
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // A direct child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Changes whenever this transform or any parent moves, turns or scales: compare with a copy taken
    // earlier to know whether the world pose changed.
    uint64_t Version() const {
        Refresh();
        return version_;
    }
    // Changes whenever any transform anywhere moves, turns or scales: while it stays the same, nothing
    // moved.
    static uint64_t LatestVersion();
    // Changes whenever any transform is given another parent (or none) or is destroyed with its object:
    // while it stays the same, every transform lives on with the ancestors it had.
    static uint64_t HierarchyVersion();
    // Changes whenever a transform anywhere below this one moves, turns or scales relative to its parent:
    // while it stays the same, the tree below keeps its shape relative to this transform.
    uint64_t DescendantsVersion() const {
        if (descendantsMoved_) RefreshDescendants();
        return descendantsVersion_;
    }

    // Changes whenever a UI element at or below this transform changes (GameObject::UiChanged): while it
    // stays the same, and DescendantsVersion too, the UI laid out below keeps its shape.
    uint64_t UiVersion() const { return uiVersion_; }

    // `listener` is told, with `cookie`, when this transform's pose may have changed (see
    // TransformListener); until removed, which it must be before either goes.
    void AddListener(TransformListener& listener, int cookie);
    void RemoveListener(TransformListener& listener, int cookie);

    // Visits this transform and its descendants depth first; the visitor returns false to skip a subtree.
    void VisitDepthFirst(const std::function<bool(Transform&)>& visit);

private:
    friend class GameObject;
    friend class Scene;

    // Tells the listeners of a change that is not a move (its object's layer), stale or not.
    void TellListeners();
    // Marks this transform and everything below it stale, stopping where it already is.
    void MarkStale();
    // A change of this transform's own values: marks it and its children stale, and its ancestors' trees
    // moved.
    void MarkMoved();
    // Brings the world values and the version up to date, ancestors first.
    void Refresh() const;
    void RefreshDescendants() const;
    void DetachFromParent();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    std::vector<std::pair<TransformListener*, int>> listeners_;

    // Stale: the world values and version are to be brought up to date. A stale transform's descendants
    // are all stale; a fresh one's ancestors are all fresh.
    mutable bool stale_ = true;
    // Every child is stale (so everything below is): a mark need not visit them.
    mutable bool childrenStale_ = false;
    // Something below moved since DescendantsVersion() was read. Then so did something below each ancestor.
    mutable bool descendantsMoved_ = false;
    mutable uint64_t version_ = 1;
    mutable uint64_t descendantsVersion_ = 0;
    uint64_t uiVersion_ = 1;
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::One();
};

} // namespace engine

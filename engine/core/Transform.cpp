/*
 * Keeps a tree of local poses and works out world poses only when read. A setter stores local
 * values and calls MarkMoved, which marks cached world values stale, tells listeners and flags the
 * ancestors; the next read goes through Refresh, which composes the pose from the topmost stale
 * ancestor down. World-space setters first convert into the parent's space. Parent changes keep
 * parent_, the children_ lists and the scene's root list in step.
 */
#include "engine/core/Transform.h"

#include "engine/core/Scene.h"

#include <algorithm>

namespace engine {
namespace {
uint64_t g_version = 1;
uint64_t g_hierarchyVersion = 1;
}

uint64_t Transform::LatestVersion() { return g_version; }
uint64_t Transform::HierarchyVersion() { return g_hierarchyVersion; }

void Transform::TellListeners() {
    // A listener must not add or remove listeners on this transform during the call, since that
    // would invalidate the loop.
    for (const auto& [listener, cookie] : listeners_) listener->TransformChanged(cookie);
}

void Transform::MarkStale() {
    // Already stale means the listeners were told and everything below is stale too, so repeated
    // moves between reads cost almost nothing.
    if (stale_) return;
    stale_ = true;
    TellListeners();
    // Children all stale already (none read since the last mark): nothing below to visit.
    if (childrenStale_) return;
    for (Transform* c : children_) c->MarkStale();
    childrenStale_ = true;
}

void Transform::MarkMoved() {
    ++g_version;
    MarkStale();
    for (Transform* a = parent_; a && !a->descendantsMoved_; a = a->parent_) a->descendantsMoved_ = true;
}

void Transform::RefreshDescendants() const {
    // Clears the flags below as well as this one. A child left flagged would stop MarkMoved's
    // climb at that child, and this transform would miss the next move.
    ++descendantsVersion_;
    descendantsMoved_ = false;
    for (const Transform* c : children_)
        if (c->descendantsMoved_) c->RefreshDescendants();
}

void Transform::AddListener(TransformListener& listener, int cookie) {
    Refresh();  // a fresh pose, so that the next change is told
    listeners_.emplace_back(&listener, cookie);
}

void Transform::RemoveListener(TransformListener& listener, int cookie) {
    // Listener and cookie must both match, and one registration is removed; an unknown pair is
    // ignored.
    auto it = std::find(listeners_.begin(), listeners_.end(), std::pair<TransformListener*, int>(&listener, cookie));
    if (it != listeners_.end()) listeners_.erase(it);
}

void Transform::Refresh() const {
    if (!stale_) return;
    if (parent_) {
        parent_->Refresh();
        // This child is about to be fresh, so the next mark on the parent has to visit its
        // children again; otherwise the child would keep an outdated pose.
        parent_->childrenStale_ = false;
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(parent_->worldScale_, localScale_);
        // The local offset is scaled, then turned, then moved. With an unrotated parent at x = 10
        // and scale 2, a local x of 1 lands at 10 + 2 * 1 = 12.
        worldPosition_ = parent_->worldPosition_ + parent_->worldRotation_ * Vector3::Scale(parent_->worldScale_, localPosition_);
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
        worldPosition_ = localPosition_;
    }
    // Counts refreshes of a stale pose, not setter calls: three moves before one read raise it by
    // one.
    ++version_;
    stale_ = false;
}

void Transform::SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    MarkMoved();
}
void Transform::SetLocalRotation(Quaternion q) {
    // Normalizing keeps rounding errors from building up when rotations are multiplied again and
    // again.
    localRotation_ = q.Normalized();
    MarkMoved();
}
void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
    localPosition_ = p;
    localRotation_ = q.Normalized();
    MarkMoved();
}
void Transform::SetLocalScale(Vector3 s) {
    localScale_ = s;
    MarkMoved();
}

Vector3 Transform::position() const {
    Refresh();
    return worldPosition_;
}
Quaternion Transform::rotation() const {
    Refresh();
    return worldRotation_;
}
Vector3 Transform::lossyScale() const {
    Refresh();
    return worldScale_;
}

void Transform::SetPosition(Vector3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

void Transform::SetRotation(Quaternion q) {
    SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    if (parent_) {
        // Both local values are ready before the single mark at the end, so children and listeners
        // see one change.
        localPosition_ = parent_->InverseTransformPoint(p);
        localRotation_ = (Quaternion::Inverse(parent_->rotation()) * q).Normalized();
    } else {
        localPosition_ = p;
        localRotation_ = q.Normalized();
    }
    MarkMoved();
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
    Vector3 dir = worldTarget - position();
    // Closer than about a millionth of a unit there is no usable direction, so the rotation stays
    // as it is.
    if (dir.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(dir, worldUp));
}

void Transform::Translate(Vector3 delta, Space space) {
    SetPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::Rotate(Vector3 euler, Space space) {
    Quaternion q = Quaternion::Euler(euler);
    // Multiplying on the right turns about the transform's own axes; multiplying the world
    // rotation on the left turns about the world's axes.
    if (space == Space::Self)
        SetLocalRotation(localRotation_ * q);
    else
        SetRotation(q * rotation());
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    Refresh();
    return worldPosition_ + worldRotation_ * Vector3::Scale(worldScale_, p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Refresh();
    Vector3 local = Quaternion::Inverse(worldRotation_) * (p - worldPosition_);
    // Undoes TransformPoint in reverse order, with the scale last: position 10, scale 2 and world
    // point 14 give (14 - 10) / 2 = 2. An axis scaled to 0 has no inverse and yields 0 instead of
    // infinity.
    auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {safeDiv(local.x, worldScale_.x), safeDiv(local.y, worldScale_.y), safeDiv(local.z, worldScale_.z)};
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Refresh();
    return Matrix4x4::TRS(worldPosition_, worldRotation_, worldScale_);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

void Transform::DetachFromParent() {
    ++g_hierarchyVersion;
    Scene::ContentsChanged();
    // Runs while the old parent is still linked; SetParent calls it again under the new one, so
    // the UI versions on both sides can change.
    gameObject().UiChanged();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
        parent_ = nullptr;
    } else {
        scene().RemoveRoot(*this);
    }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    if (parent && parent->IsChildOf(*this)) return;  // would make a cycle
    // Read before detaching, while the old parent still defines the pose. The read also leaves
    // this transform fresh, so MarkMoved below does not return early.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();
    DetachFromParent();
    parent_ = parent;
    if (parent)
        parent->children_.push_back(this);
    else
        scene().AddRoot(*this);
    gameObject().UiChanged();
    // Otherwise the local values stay and the object takes its place relative to the new parent.
    if (worldPositionStays) {
        if (parent) {
            localPosition_ = parent->InverseTransformPoint(worldPos);
            localRotation_ = (Quaternion::Inverse(parent->rotation()) * worldRot).Normalized();
            Vector3 ps = parent->lossyScale();
            auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
            // A world scale of 6 under a parent scaled by 2 becomes a local scale of 3.
            localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)};
        } else {
            localPosition_ = worldPos;
            localRotation_ = worldRot;
            localScale_ = worldScale;
        }
    }
    MarkMoved();
    gameObject().RefreshHierarchyActive();
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < childCount() ? children_[index] : nullptr;
}

// For "a/b" the first round looks for "a" and leaves "b" as the path. An empty path returns this
// transform. Among children of the same name the first wins, with no return to a later one if the
// rest of the path fails.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : current->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

bool Transform::IsChildOf(const Transform& other) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene().Roots();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
    auto& list = parent_ ? parent_->children_ : scene().MutableRoots();
    auto it = std::find(list.begin(), list.end(), this);
    if (it == list.end()) return;
    list.erase(it);
    // The range is that of the list without this transform, so index is its final place: moving B
    // to 2 in A B C D gives A C B D.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    Scene::ContentsChanged();
    gameObject().UiChanged();
}

void Transform::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene().MutableRoots();
    SetSiblingIndex(static_cast<int>(list.size()));
}

void Transform::VisitDepthFirst(const std::function<bool(Transform&)>& visit) {
    if (!visit(*this)) return;
    // Size and element are looked up anew each round, so the visitor may append children here and
    // they are visited too.
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->VisitDepthFirst(visit);
}

} // namespace engine

/*
 * Turns a JSON object into particle settings, laying the members present over the defaults passed
 * in and checking values as they are read. Two helpers read a number or pair and a list of keys
 * over life. ReadParticleSettings works on its own copy, so a failed check throws before the
 * caller receives anything.
 */
#include "engine/assets/Json.h"
#include "engine/render/ParticleSystem.h"

namespace engine {
namespace {

constexpr size_t kMaxKeys = 8;
constexpr size_t kMaxBursts = 16;

// A number, or [min, max].
FloatRange ReadRange(const JsonNode& node, float lo, float hi) {
    // A single number makes min and max equal, so At returns it for every draw.
    if (!node.IsArray()) return FloatRange(node.AsFloat(lo, hi));
    if (node.Size() != 2) node.Fail("expected a number or [min, max]");
    FloatRange r{node.At(0).AsFloat(lo, hi), node.At(1).AsFloat(lo, hi)};
    if (r.max < r.min) node.At(1).Fail("the maximum is below the minimum");
    return r;
}

template <class Key, class Read>
std::vector<Key> ReadLifeKeys(const JsonNode& node, Read read) {
    // An empty list is refused; leaving the member out is what keeps the default curve.
    if (!node.IsArray() || node.Size() == 0 || node.Size() > kMaxKeys)
        node.Fail("expected 1 to 8 keys [life 0..1, value]");
    std::vector<Key> keys;
    for (const JsonNode& k : node.Elements()) {
        if (!k.IsArray() || k.Size() != 2) k.Fail("expected a key [life 0..1, value]");
        const float t = k.At(0).AsFloat(0, 1);
        // Equal lives pass and make a jump: with [0, 1], [0.5, 1], [0.5, 0], [1, 0] the value is 1
        // up to life 0.5 and 0 beyond it. Order matters because AtLife stops at the first key that
        // is not before the given life.
        if (!keys.empty() && t < keys.back().time) k.At(0).Fail("key lives must not go back");
        keys.push_back({t, read(k.At(1))});
    }
    return keys;
}

} // namespace

ParticleSettings ReadParticleSettings(const JsonNode& j, ParticleSettings s) {
    // Read before the bursts, whose times are limited to this duration.
    s.duration = j.FloatOr("duration", s.duration, 0.0f, 600.0f);
    s.looping = j.Bool("looping", s.looping);
    // The lower bound stays above zero because a particle's age is later divided by its lifetime.
    if (j.Has("lifetime")) s.startLifetime = ReadRange(j["lifetime"], 0.01f, 60.0f);
    if (j.Has("speed")) s.startSpeed = ReadRange(j["speed"], 0.0f, 200.0f);
    if (j.Has("size")) s.startSize = ReadRange(j["size"], 0.001f, 100.0f);
    s.startColor = j.ColorOr("color", s.startColor);
    s.burstCount = j.IntOr("burst", s.burstCount, 0, 10000);
    if (j.Has("bursts")) {
        JsonNode list = j["bursts"];
        if (!list.IsArray() || list.Size() > kMaxBursts) list.Fail("expected at most 16 bursts [time, count]");
        for (const JsonNode& b : list.Elements()) {
            if (!b.IsArray() || b.Size() != 2) b.Fail("expected a burst [time, count]");
            s.bursts.push_back({b.At(0).AsFloat(0, s.duration), b.At(1).AsInt(0, 10000)});
        }
    }
    s.rate = j.FloatOr("rate", s.rate, 0.0f, 100000.0f);
    s.maxParticles = j.IntOr("maxParticles", s.maxParticles, 1, 100000);
    // The choice is cast straight to the enum, so the names must keep the order of ParticleShape's
    // enumerators; the same holds for ParticleSpace below.
    if (j.Has("shape"))
        s.shape = ParticleShape(j["shape"].AsChoice({"point", "sphere", "hemisphere", "box", "cone"}));
    s.radius = j.FloatOr("radius", s.radius, 0.0f, 1000.0f);
    if (j.Has("box")) {
        JsonNode box = j["box"];
        s.boxSize = box.AsVector3();
        if (s.boxSize.x < 0 || s.boxSize.y < 0 || s.boxSize.z < 0 || s.boxSize.x > 1000 || s.boxSize.y > 1000 ||
            s.boxSize.z > 1000)
            box.Fail("a box of 0 to 1000 m a side");
    }
    s.angle = j.FloatOr("angle", s.angle, 0.0f, 89.0f);
    if (j.Has("direction")) {
        JsonNode d = j["direction"];
        s.direction = d.AsVector3();
        if (s.direction.SqrMagnitude() < 1e-8f) d.Fail("a direction needs a length");
    }
    s.spread = j.FloatOr("spread", s.spread, 0.0f, 180.0f);
    s.gravity = j.FloatOr("gravity", s.gravity, -100.0f, 100.0f);
    if (j.Has("force")) {
        JsonNode f = j["force"];
        s.force = f.AsVector3();
        // The limit is on the vector's length, not on each axis: (800, 800, 0) is about 1131 long
        // and is refused.
        if (s.force.Magnitude() > 1000) f.Fail("a force of at most 1000 m/s²");
    }
    s.drag = j.FloatOr("drag", s.drag, 0.0f, 100.0f);
    if (j.Has("sizeOverLife"))
        s.sizeOverLife = ReadLifeKeys<LifeKey>(j["sizeOverLife"], [](const JsonNode& v) { return v.AsFloat(0, 100); });
    if (j.Has("colorOverLife"))
        s.colorOverLife = ReadLifeKeys<LifeColorKey>(j["colorOverLife"], [](const JsonNode& v) { return v.AsColor(); });
    if (j.Has("space")) s.space = ParticleSpace(j["space"].AsChoice({"world", "local"}));
    s.stretch = j.FloatOr("stretch", s.stretch, 0.0f, 10.0f);
    return s;
}

} // namespace engine

// Models of primitive parts posed from their animator's state.
#include "app/window/FrameBuilder.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Json.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "tests/support/SceneFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::PrimitiveType;
using engine::Quaternion;
using engine::Vector3;

class ModelPoserTest : public testing_support::SceneFixture {
protected:
    ModelPoserTest() {
        engine::Input::SetScreenSize({1280, 720});
        json_ = nlohmann::json::parse(
            R"({"parameters": {}, "layers": [{"name": "Base", "default": "Idle", "states": [
            {"name": "Idle", "length": 2, "loop": true}, {"name": "Walk", "length": 1, "loop": true},
            {"name": "NormalAttack", "length": 1}, {"name": "Dead", "length": 1}]}]})");
        auto controller = engine::AnimatorController::Load(engine::JsonNode(json_, "poser.json"));
        engine::GameObject& root = Create("Raptor");
        engine::GameObject& model = Create("Model", &root.transform());
        auto skin = engine::Material::Create(engine::Color::Green());
        engine::AddPrimitivePart(model, "Torso", PrimitiveType::Sphere, {0, 1, 0}, {0.8f, 0.7f, 1.2f}, skin);
        for (const char* leg : {"LegFL", "LegFR", "LegBL", "LegBR"}) {
            const float x = leg[4] == 'L' ? -0.3f : 0.3f, z = leg[3] == 'F' ? 0.3f : -0.3f;
            legs[leg] = &engine::AddPrimitivePart(model, leg, PrimitiveType::Cylinder, {x, 0.4f, z},
                                                  {0.2f, 0.4f, 0.2f}, skin)
                             .transform();
        }
        jaw = &engine::AddPrimitivePart(model, "Jaw", PrimitiveType::Cube, {0, 1.1f, 0.8f},
                                        {0.3f, 0.1f, 0.4f}, skin)
                   .transform();
        modelRoot = &model.transform();
        animator = &root.AddComponent<engine::Animator>(controller);
        Step();
    }
    void Frame() { builder.Build(&scene(), 1280, 720); }
    static float Pitch(const engine::Transform* t) {
        float x = t->localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }

    nlohmann::json json_;
    std::map<std::string, engine::Transform*> legs;
    engine::Transform* jaw = nullptr;
    engine::Transform* modelRoot = nullptr;
    engine::Animator* animator = nullptr;
    holdout::window::FrameBuilder builder;
};

TEST_F(ModelPoserTest, WalkSwingsDiagonalLegPairsAboutTheirHips) {
    animator->Play("Walk", 0, 0.25f);
    Frame();
    const float fl = Pitch(legs["LegFL"]), fr = Pitch(legs["LegFR"]), bl = Pitch(legs["LegBL"]),
                br = Pitch(legs["LegBR"]);
    EXPECT_GT(std::abs(fl), 15.0f);
    EXPECT_NEAR(fl, br, 0.01f) << "front left moves with back right";
    EXPECT_NEAR(fr, bl, 0.01f);
    EXPECT_NEAR(fl, -fr, 0.01f);
    // The hip stays where it was: the leg turns about its top, not its middle.
    Vector3 hip = legs["LegFL"]->TransformPoint({0, 1, 0});
    Vector3 restHip = modelRoot->TransformPoint({-0.3f, 0.8f, 0.3f});
    EXPECT_NEAR((hip - restHip).Magnitude(), 0.0f, 0.02f);
}

TEST_F(ModelPoserTest, PosesComeBackToRestAndNeverDrift) {
    const Vector3 rest = legs["LegFR"]->localPosition();
    for (int i = 0; i < 50; ++i) {
        animator->Play("Walk", 0, 0.013f * static_cast<float>(i));
        Frame();
    }
    animator->Play("Walk", 0, 0.0f);
    Frame();
    EXPECT_NEAR(Pitch(legs["LegFR"]), 0.0f, 0.01f);
    EXPECT_NEAR((legs["LegFR"]->localPosition() - rest).Magnitude(), 0.0f, 1e-4f);
}

TEST_F(ModelPoserTest, AttackOpensTheJawAndDeathLaysTheModelDown) {
    animator->Play("NormalAttack", 0, 0.5f);
    Frame();
    EXPECT_GT(Pitch(jaw), 20.0f);
    EXPECT_GT(modelRoot->localPosition().z, 0.1f) << "a lunge forward";
    animator->Play("Dead", 0, 1.0f);
    Frame();
    EXPECT_NEAR(modelRoot->localEulerAngles().z, 90.0f, 0.5f);
}

} // namespace

/*
 * Checks easing on three levels: single values against numbers worked out by hand, rules that hold
 * across whole families, and an Easing read from JSON content. EaseValue needs only an ease and a
 * time, while an Easing object is used where the overshoot, the flash count or an authored curve
 * matters. The tables at the top feed the tests, so a new ease is covered only once it is added to
 * them by hand. The content tests go through Read and ReadError, which give the JSON a file name
 * and a path that error messages can quote.
 */
#include "engine/tween/Ease.h"
#include "engine/assets/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using engine::Ease;
using engine::EaseValue;
using engine::Easing;

namespace {

struct Point {
    Ease ease;
    float t;
    float expected;
};

// Known values of each family at chosen points, worked out by hand from the curves' definitions.
const Point kPoints[] = {
    {Ease::Linear, 0.5f, 0.5f},
    {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
    {Ease::OutSine, 0.5f, std::sqrt(0.5f)},
    {Ease::InOutSine, 0.25f, (1 - std::sqrt(0.5f)) / 2},
    {Ease::InQuad, 0.5f, 0.25f},
    {Ease::OutQuad, 0.5f, 0.75f},
    {Ease::InOutQuad, 0.25f, 0.125f},
    {Ease::InCubic, 0.5f, 0.125f},
    {Ease::OutCubic, 0.5f, 0.875f},
    {Ease::InOutCubic, 0.25f, 0.0625f},
    {Ease::InQuart, 0.5f, 0.0625f},
    {Ease::OutQuart, 0.5f, 0.9375f},
    {Ease::InOutQuart, 0.75f, 1 - 0.5f * 0.0625f},
    {Ease::InQuint, 0.5f, 1 / 32.0f},
    {Ease::OutQuint, 0.5f, 31 / 32.0f},
    {Ease::InOutQuint, 0.25f, 16 * std::pow(0.25f, 5)},
    {Ease::InExpo, 0.5f, 1 / 32.0f},
    {Ease::OutExpo, 0.5f, 31 / 32.0f},
    {Ease::InOutExpo, 0.25f, 1 / 64.0f},
    {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
    {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
    {Ease::InOutCirc, 0.25f, (1 - std::sqrt(0.75f)) / 2},
    {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},
    {Ease::OutBack, 0.5f, 1 - (2.70158f * 0.125f - 1.70158f * 0.25f)},
    {Ease::InOutBack, 0.5f, 0.5f},
    {Ease::InElastic, 0.5f, -1 / 64.0f},
    {Ease::OutElastic, 0.5f, 1 + 1 / 64.0f},
    {Ease::InOutElastic, 0.5f, 0.5f},
    {Ease::InBounce, 0.5f, 0.234375f},
    {Ease::OutBounce, 0.5f, 0.765625f},
    {Ease::OutBounce, 1 / 2.75f, 1.0f}, // the first landing
    {Ease::InOutBounce, 0.25f, 0.5f * 0.234375f},
    {Ease::Flash, 0.5f, 1.0f},
    {Ease::Flash, 0.25f, 0.5f},
    {Ease::InFlash, 0.5f, 0.5f},  // sin²(π/4): a quarter through the time is slower to rise
    {Ease::OutFlash, 0.5f, 0.5f}, // sin²(3π/4): past the peak already
    {Ease::InOutFlash, 0.5f, 1.0f},
};

// Curve is left out because its end values come from its keys and not from a fixed rule, and
// because its name cannot be read back, which the round trip of names relies on.
constexpr Ease kAllButCurve[] = {
    Ease::Linear,      Ease::InSine,     Ease::OutSine,      Ease::InOutSine, Ease::InQuad,
    Ease::OutQuad,     Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic,
    Ease::InQuart,     Ease::OutQuart,   Ease::InOutQuart,   Ease::InQuint,   Ease::OutQuint,
    Ease::InOutQuint,  Ease::InExpo,     Ease::OutExpo,      Ease::InOutExpo, Ease::InCirc,
    Ease::OutCirc,     Ease::InOutCirc,  Ease::InBack,       Ease::OutBack,   Ease::InOutBack,
    Ease::InElastic,   Ease::OutElastic, Ease::InOutElastic, Ease::InBounce,  Ease::OutBounce,
    Ease::InOutBounce, Ease::Flash,      Ease::InFlash,      Ease::OutFlash,  Ease::InOutFlash,
};

// The flash eases rise and come back, so they end at 0 where the others end at 1.
bool IsFlash(Ease e) {
    return e == Ease::Flash || e == Ease::InFlash || e == Ease::OutFlash || e == Ease::InOutFlash;
}

} // namespace

TEST(Ease, KnownValuesOfEachFamily) {
    for (const Point& p : kPoints)
        EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-4f) << engine::EaseName(p.ease) << " at " << p.t;
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOneExceptFlashWhichReturns) {
    for (Ease e : kAllButCurve) {
        // The ends are compared exactly, without a tolerance, so rounding in a sine or a power
        // must not leak into the values at 0 and 1.
        EXPECT_EQ(EaseValue(e, 0.0f), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(EaseValue(e, 1.0f), IsFlash(e) ? 0.0f : 1.0f) << engine::EaseName(e);
        // Outside the time range the ends hold.
        EXPECT_EQ(EaseValue(e, -0.5f), EaseValue(e, 0.0f)) << engine::EaseName(e);
        EXPECT_EQ(EaseValue(e, 1.5f), EaseValue(e, 1.0f)) << engine::EaseName(e);
    }
}

TEST(Ease, OutIsInMirroredAndInOutJoinsThemAtTheMiddle) {
    // Each row is In, Out, InOut, and the checks below index it in that order. Linear, elastic and
    // flash eases are not in the table.
    const Ease families[][3] = {
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
        {Ease::InBack, Ease::OutBack, Ease::InOutBack},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const auto& f : families) {
        for (float t : {0.1f, 0.3f, 0.45f, 0.7f, 0.9f}) {
            // Out at t must be 1 minus In at 1 - t. For quad at 0.3, In(0.7) is 0.49, so Out(0.3)
            // is 0.51.
            EXPECT_NEAR(EaseValue(f[1], t), 1 - EaseValue(f[0], 1 - t), 1e-5f)
                << engine::EaseName(f[1]) << " " << t;
            // InOut is symmetric about its middle: InOutQuad gives 0.18 at 0.3 and 0.82 at 0.7,
            // which add up to 1.
            EXPECT_NEAR(EaseValue(f[2], t) + EaseValue(f[2], 1 - t), 1.0f, 1e-5f)
                << engine::EaseName(f[2]) << " " << t;
        }
        EXPECT_NEAR(EaseValue(f[2], 0.5f), 0.5f, 1e-5f) << engine::EaseName(f[2]);
        // In starts slow, Out starts fast.
        EXPECT_LT(EaseValue(f[0], 0.2f), 0.2f) << engine::EaseName(f[0]);
        EXPECT_GT(EaseValue(f[1], 0.2f), 0.2f) << engine::EaseName(f[1]);
    }
}

TEST(Ease, BackOvershootAndFlashCountAreParameters) {
    Easing back(Ease::OutBack);
    // In-back with overshoot s is (s + 1)t³ - s·t², which shrinks to t³ when s is 0. Mirrored at
    // 0.5 that is 1 - 0.125.
    back.overshoot = 0; // no overshoot: a plain out-cubic
    EXPECT_NEAR(back.Evaluate(0.5f), 0.875f, 1e-5f);

    Easing flash(Ease::Flash);
    // Two flashes split the time into two pulses with their peaks at 0.25 and 0.75, and the value
    // is back at 0 between them.
    flash.flashes = 2;
    EXPECT_NEAR(flash.Evaluate(0.25f), 1.0f, 1e-5f);
    EXPECT_NEAR(flash.Evaluate(0.5f), 0.0f, 1e-5f);
    EXPECT_NEAR(flash.Evaluate(0.75f), 1.0f, 1e-5f);
}

TEST(Ease, AnAuthoredCurveMapsTimeToWay) {
    // The line ends at 2, so a result above 1 shows that the curve's value is used as it is and
    // not clamped.
    Easing curve(engine::Curve::Linear(0, 0, 1, 2));
    EXPECT_EQ(curve.type, Ease::Curve);
    EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(1.0f), 2.0f, 1e-5f);
}

TEST(Ease, NamesRoundTrip) {
    for (Ease e : kAllButCurve)
        EXPECT_EQ(engine::EaseFromName(engine::EaseName(e)), e);
    // The lookup is case-sensitive, and an unknown name gives an empty optional and not a default
    // ease.
    EXPECT_FALSE(engine::EaseFromName("outcirc").has_value());
    // A curve needs its keys, so a name alone cannot choose it. Content uses the "curve" field
    // instead.
    EXPECT_FALSE(engine::EaseFromName("Curve").has_value());
}

namespace {

// The parsed document is a local, so it outlives the JsonNode made from it but not the Easing that
// is returned.
engine::Easing Read(const std::string& text) {
    nlohmann::json doc = nlohmann::json::parse(text);
    return engine::ReadEasing(engine::JsonNode(doc, "ui.json", "$.ease"));
}

// Gives the message of a ContentError, or "no error" when reading succeeds. Other exceptions, such
// as one for malformed JSON, are not caught and fail the test.
std::string ReadError(const std::string& text) {
    try {
        Read(text);
    } catch (const engine::ContentError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(Ease, ReadFromContent) {
    EXPECT_EQ(Read(R"("OutCirc")").type, Ease::OutCirc);
    Easing back = Read(R"({"ease": "OutBack", "overshoot": 3})");
    EXPECT_EQ(back.type, Ease::OutBack);
    EXPECT_EQ(back.overshoot, 3.0f);
    EXPECT_EQ(Read(R"({"ease": "Flash", "flashes": 3})").flashes, 3);
    // A key may have two numbers or four, and both forms may stand in one list.
    Easing curve = Read(R"({"curve": [[0, 0], [1, 1, 0, 0]]})");
    EXPECT_EQ(curve.type, Ease::Curve);
    EXPECT_EQ(curve.curve.Keys().size(), 2u);
}

TEST(Ease, BadContentNamesWhereAndWhat) {
    std::string unknown = ReadError(R"("Bouncy")");
    EXPECT_NE(unknown.find("ui.json"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("Bouncy"), std::string::npos) << unknown;
    // A count of zero is refused and not quietly raised to one, and the message names the field at
    // fault.
    EXPECT_NE(ReadError(R"({"ease": "Flash", "flashes": 0})").find("flashes"), std::string::npos);
    EXPECT_NE(ReadError(R"({"curve": [[0]]})").find("curve"), std::string::npos);
    // A bare number is neither a name nor an object. Only the refusal matters here, not its
    // wording.
    EXPECT_NE(ReadError("12"), "no error");
}

// The lamp's pose step: mood postures, clamps, jump phase, the frame counter
// across draws, the action overlays, and mood/action values of any size.
#include "lamp/lamp_pose.h"

#include <gtest/gtest.h>

#include <string>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "lamp/lamp_controls.h"
#include "lamp/lamp_extent.h"

namespace {

const double kPi = M_PI;
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// An absolute bound in each field's own unit. Angles here reach 360, where double rounding is near
// 1e-13, so 1e-9 accepts the same formula evaluated in another order but still catches a wrong
// term.
const double kTolerance = 1e-9;

double controlValue(LampMood mood) { return static_cast<double>(mood); }
double controlValue(LampAction action) { return static_cast<double>(action); }

//                              hop reel lean flip  baseRot basePitch elbow lampPitch lampRot
const LampPose kHappyPosture     {0,  0,   0,   0,    0,      25,       45,   45,       90};
// The first four fields are zero because these postures describe joints alone. Tests that set the
// Animation slider fill in flip on a copy before comparing.
const LampPose kAngryPosture     {0,  0,   0,   0,    0,      45,       105,  180,      -90};
const LampPose kDepressedPosture {0,  0,   0,   0,    0,      0,        70,   95,       0};
const LampPose kOtherPosture     {0,  0,   0,   0,    0,      0,        0,    45,       0};

// Normal also lands in the default branch, but it has no fixed posture because the sliders drive
// it. Pass only moods whose joints ignore the sliders, as the overlay test does.
LampPose fixedPosture(LampMood mood)
{
    switch (mood) {
    case LampMood::Happy: return kHappyPosture;
    case LampMood::Angry: return kAngryPosture;
    case LampMood::Depressed: return kDepressedPosture;
    default: return kOtherPosture;
    }
}

// Uses EXPECT rather than ASSERT so that one wrong pose reports each differing field in a single
// run. A NaN field fails too, because its difference from the expected value does not compare as
// within the tolerance.
void expectPose(const LampPose& actual, const LampPose& expected)
{
    EXPECT_NEAR(actual.hop, expected.hop, kTolerance) << "hop";
    EXPECT_NEAR(actual.reel, expected.reel, kTolerance) << "reel";
    EXPECT_NEAR(actual.lean, expected.lean, kTolerance) << "lean";
    EXPECT_NEAR(actual.flip, expected.flip, kTolerance) << "flip";
    EXPECT_NEAR(actual.baseRotation, expected.baseRotation, kTolerance) << "baseRotation";
    EXPECT_NEAR(actual.basePitch, expected.basePitch, kTolerance) << "basePitch";
    EXPECT_NEAR(actual.elbowPitch, expected.elbowPitch, kTolerance) << "elbowPitch";
    EXPECT_NEAR(actual.lampPitch, expected.lampPitch, kTolerance) << "lampPitch";
    EXPECT_NEAR(actual.lampRotation, expected.lampRotation, kTolerance) << "lampRotation";
}

// One override for the control table: index is a position in the controls array. Cases list only
// what they change, and the rest keeps the values from reset().
struct ControlValue {
    int index;
    double value;
};

// Each test draws through its own state member and not the process-wide one, so tests neither see
// each other's frame counter nor disturb the shared one. Tests that loop over cases must call
// reset() for each case, because draw() changes both the table and the state.
class LampPoseTest : public ::testing::Test {
protected:
    double controls[LampControlCount] = {};
    LampAnimationState state;

    void SetUp() override { reset(); }

    // The control table's initial values and a fresh animation state.
    void reset()
    {
        // Without a new state, the first draw of a case would be compared with the mood and action
        // of the case before it, and its frame number would depend on the order of the cases.
        state = LampAnimationState();
        // Clearing comes first so that the non-zero initial values below survive it and no slider
        // from an earlier case remains.
        for (double& value : controls) {
            value = 0;
        }
        controls[Height] = 1;
        controls[LampPitchControl] = 45;
        controls[LightRed] = controls[LightGreen] = controls[LightBlue] = 5;
    }

    // Changes only the listed controls, and a later entry for the same index wins. Indexes are
    // used unchecked, so each must be below LampControlCount.
    void set(const std::vector<ControlValue>& values)
    {
        for (const ControlValue& v : values) {
            controls[v.index] = v.value;
        }
    }

    // Sliders that the fixed moods must ignore; Animation 50 flips the lamp in every mood.
    void setAllJointSliders()
    {
        set({{BasePitch, 20}, {BaseRotation, 100}, {ElbowPitch, 50}, {LampRotationControl, 30},
             {LampPitchControl, 90}, {Reel, -30}, {Lean, 40}, {Animation, 50}});
    }

    // One call is one frame: the state is passed on and updated, so a repeated call with the same
    // arguments moves the counter and may return another pose. The mood and action given here
    // replace any that set() stored.
    LampPose draw(double mood, double action)
    {
        controls[Mood] = mood;
        controls[Action] = action;
        return poseFromControls(controls, state);
    }
};

// At Animation 50 the jump phase is 25, so the lamp has turned 360 * sin(pi / 4).
const double kFlipAt50 = 360 * std::sin(kPi / 4);

// The zero checks need this test to be the first user of the shared state in the process. That
// holds here because the fixture's tests draw with their own state. The test itself leaves the
// counter at 1.
TEST(LampAnimationStateTest, OneProcessWideStateStartsAtZeroAndCountsTheFirstDraw)
{
    LampAnimationState& global = lampAnimationState();
    EXPECT_EQ(&global, &lampAnimationState());
    EXPECT_EQ(global.actionFrame, 0);
    EXPECT_EQ(global.lastMood, 0);
    EXPECT_EQ(global.lastAction, 0);

    double controls[LampControlCount] = {};
    controls[LampPitchControl] = 45;
    poseFromControls(controls, global);
    // Fetches the state again instead of using the reference, to show that the draw's update
    // reached the shared object. Mood 0 and action 0 match the fresh state, so the draw counts as
    // unchanged and gives 1.
    EXPECT_EQ(lampAnimationState().actionFrame, 1);
}

// The pure step gives the pose and the next clock of the in-place step, from any
// clock along a run of draws, and leaves the clock it is given and the process's alone.
TEST(LampStepTest, ThePureStepIsTheInPlaceStepWithTheClockHandedBack)
{
    const LampAnimationState processClock = lampAnimationState();
    double controls[LampControlCount] = {};
    LampAnimationState inPlace, handed;
    for (int draw = 0; draw < 70; ++draw) {
        SCOPED_TRACE("draw " + std::to_string(draw));
        controls[Mood] = (draw / 20) % 4;
        controls[Action] = draw < 5 ? 0 : (draw / 9) % 4;
        controls[Animation] = draw % 90;
        const LampAnimationState before = handed;
        const LampStep step = stepLampPose(controls, handed);
        EXPECT_EQ(handed.actionFrame, before.actionFrame) << "the clock given is not changed";
        const LampPose pose = poseFromControls(controls, inPlace);
        EXPECT_EQ(step.pose.basePitch, pose.basePitch);
        EXPECT_EQ(step.pose.elbowPitch, pose.elbowPitch);
        EXPECT_EQ(step.pose.lampPitch, pose.lampPitch);
        EXPECT_EQ(step.pose.hop, pose.hop);
        EXPECT_EQ(step.pose.flip, pose.flip);
        EXPECT_EQ(step.pose.reel, pose.reel);
        EXPECT_EQ(step.pose.lean, pose.lean);
        EXPECT_EQ(step.pose.baseRotation, pose.baseRotation);
        EXPECT_EQ(step.pose.lampRotation, pose.lampRotation);
        EXPECT_EQ(step.next.actionFrame, inPlace.actionFrame);
        EXPECT_EQ(step.next.lastMood, inPlace.lastMood);
        EXPECT_EQ(step.next.lastAction, inPlace.lastAction);
        handed = step.next;
    }
    EXPECT_EQ(lampAnimationState().actionFrame, processClock.actionFrame);
    EXPECT_EQ(lampAnimationState().lastMood, processClock.lastMood);
}

TEST_F(LampPoseTest, NormalMoodFollowsTheSlidersWithClampsHopAndFlip)
{
    struct Case {
        const char* name;
        std::vector<ControlValue> controls;
        LampPose expected;
    };
    // Both sines are about 0.809, as 0.3 pi and 2.7 pi are mirror angles. With s10 the joint swing
    // alone exceeds the limits: base pitch 40 + 45 * 0.809 = 76.4 is cut to 45, and elbow 100 + 90
    // * 0.809 = 172.8 is cut to 135.
    const double s10 = std::sin(10 * 3 * kPi / 100);
    const double s90 = std::sin(90 * 3 * kPi / 100);
    // Lamp pitch is 45 where a case does not set it, since that is the initial value. Reel changes
    // sign on its way into the pose: the slider's -30 becomes 30. The jump phase is Animation less
    // 25, held within 0 to 50: Animation 30 gives phase 5 and a hop of 4 * sin(pi / 10) = 1.24,
    // while 90 gives phase 50, where the hop is back at 0 and the flip is complete.
    const Case cases[] = {
        {"initial", {}, {0, 0, 0, 0, 0, 0, 0, 45, 0}},
        {"sliders pass through",
         {{BasePitch, 10}, {BaseRotation, 200}, {ElbowPitch, 20}, {LampRotationControl, -100},
          {LampPitchControl, 60}, {Reel, -30}, {Lean, 20}},
         {0, 30, 20, 0, 200, 10, 20, 60, -100}},
        {"base pitch 40 at Animation 10 clamps to 45",
         {{BasePitch, 40}, {Animation, 10}},
         {0, 0, 0, 0, 0, 45, 90 * s10, 45 + 135 * std::sin(10 * kPi / 100), 0}},
        {"elbow clamps to 135", {{ElbowPitch, 100}, {Animation, 10}},
         {0, 0, 0, 0, 0, 45 * s10, 135, 45 + 135 * std::sin(10 * kPi / 100), 0}},
        {"Animation 50: hop 4, low clamps to 0, lamp pitch clamps to 180", {{Animation, 50}},
         {4, 0, 0, kFlipAt50, 0, 0, 0, 180, 0}},
        {"lamp pitch low clamp to 0 (Animation 150 from a position file)",
         {{LampPitchControl, 0}, {Animation, 150}},
         {0, 0, 0, 360, 0, 45 * std::sin(150 * 3 * kPi / 100), 90 * std::sin(150 * 3 * kPi / 100), 0, 0}},
        {"Animation 30 inside the jump", {{Animation, 30}},
         {4 * std::sin(5 * kPi / 50), 0, 0, 360 * std::sin(5 * kPi / 100), 0,
          45 * std::sin(30 * 3 * kPi / 100), 90 * std::sin(30 * 3 * kPi / 100),
          45 + 135 * std::sin(30 * kPi / 100), 0}},
        {"Animation 90: flip 360, hop back to 0", {{Animation, 90}},
         {0, 0, 0, 360, 0, 45 * s90, 90 * s90, 45 + 135 * std::sin(90 * kPi / 100), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        set(c.controls);
        expectPose(draw(0, 0), c.expected);
    }
}

TEST_F(LampPoseTest, EachMoodValueSelectsItsPosture)
{
    struct Case {
        double mood;
        LampPose expected;
    };
    // The sliders of setAllJointSliders() after the swing at Animation 50, whose sine is -1: base
    // pitch 20 - 45 and elbow 50 - 90 are raised to 0, and lamp pitch 90 + 135 = 225 is cut to
    // 180.
    const LampPose normal{4, 30, 40, kFlipAt50, 100, 0, 0, 180, 30};
    LampPose happy = kHappyPosture, angry = kAngryPosture;
    LampPose depressed = kDepressedPosture, other = kOtherPosture;
    // Flip is the one slider effect expected in these moods. Hop stays 0, although the same
    // Animation value lifts the lamp by 4 in Normal mood.
    for (LampPose* pose : {&happy, &angry, &depressed, &other}) {
        pose->flip = kFlipAt50;
    }
    // The large values sit just outside the int32_t range at both ends, where a plain cast from
    // double is undefined behaviour, as it is for NaN and the infinities. They must select the
    // fallback posture, while -0.5 truncates to 0 and is Normal.
    const Case cases[] = {
        {0, normal}, {-0.5, normal}, {1, happy}, {2.9, angry}, {3, depressed}, {3.99, depressed},
        {4, other}, {5, other}, {-1, other}, {1e300, other}, {-1e300, other},
        {2147483648.0, other}, {-2147483649.0, other}, {kNaN, other}, {kInf, other}, {-kInf, other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mood " << c.mood);
        reset();
        setAllJointSliders();
        expectPose(draw(c.mood, 0), c.expected);
    }
}

// Moods and actions without an overlay keep the posture on every draw, also
// while the frame counter stands at 0 (fractional, huge or NaN actions).
TEST_F(LampPoseTest, NoOverlayForNormalMoodOtherMoodsOrOtherActions)
{
    struct Case {
        double mood;
        double action;
        LampPose expected;
    };
    const LampPose normal{4, 30, 40, kFlipAt50, 100, 0, 0, 180, 30};
    LampPose happy = kHappyPosture, angry = kAngryPosture, other = kOtherPosture;
    for (LampPose* pose : {&happy, &angry, &other}) {
        pose->flip = kFlipAt50;
    }
    std::vector<Case> cases = {
        {0, 1, normal}, {0, 2, normal}, {0, 3, normal}, {-0.5, 2.5, normal},
        {1, 0, happy}, {2, 0, angry}, {1, 4, happy}, {1, -1, happy}, {1, 1e300, happy}, {1, kNaN, happy}, {1, -kInf, happy},
        {2, 2147483648.0, angry},
    };
    // Crosses moods that have no overlay with actions that have one in the fixed moods, so that an
    // action cannot move the lamp on its own. 1.5 adds the case where the counter is held at 0.
    for (double mood : {4.0, 5.0, -1.0, 1e300, -1e300, 2147483648.0, kNaN, kInf, -kInf}) {
        for (double action : {1.0, 1.5, 2.0, 3.0}) {
            cases.push_back({mood, action, other});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mood " << c.mood << ", action " << c.action);
        reset();
        setAllJointSliders();
        // 63 draws run past the counter's stop at 60. When the action changes on the first draw,
        // they cover frames 0 to 60 and then stay two draws more at 60.
        for (int i = 0; i <= 62; ++i) {
            expectPose(draw(c.mood, c.action), c.expected);
        }
        // Written as a negated range so that NaN enters the block: both comparisons are false for
        // it, and the negation makes the condition true. Testing for mood <= -1 or mood >= 4
        // instead would skip NaN.
        if (!(c.mood > -1 && c.mood < 4)) {
            // Nor does the light colour see a fixed mood.
            EXPECT_TRUE(state.lastMood < 0 || state.lastMood > 3) << state.lastMood;
        }
    }
}

TEST_F(LampPoseTest, FrameCounterRestartsOnChangesAndCountsDraws)
{
    // The frame is the counter's value after the draw, not before it.
    struct Draw {
        double mood;
        double action;
        int32_t frame;
    };
    struct Sequence {
        const char* name;
        std::vector<Draw> draws;
    };
    // An action change outranks a mood change: it gives 0 even when both happen, while a mood
    // change alone gives 1. Moods are compared after truncation, so 2 to 2.9 is no change. In the
    // fractional sequence, going from action 1.5 to 1 gives 1 rather than 0, which shows that the
    // state had remembered the truncated 1.
    const Sequence sequences[] = {
        {"first draws count from 1", {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
        {"mood change gives 1", {{0, 0, 1}, {0, 0, 2}, {1, 0, 1}, {1, 0, 2}}},
        {"same truncated mood keeps counting", {{2, 0, 1}, {2.9, 0, 2}, {2.1, 0, 3}}},
        {"action change gives 0", {{0, 0, 1}, {0, 0, 2}, {0, 1, 0}, {0, 1, 1}, {0, 0, 0}, {0, 0, 1}}},
        {"both changes give 0", {{0, 0, 1}, {2, 3, 0}, {2, 3, 1}}},
        {"Happy to Angry during Poke restarts at 1", {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {2, 1, 1}, {2, 1, 2}}},
        {"fractional action stays at 0", {{1, 1.5, 0}, {1, 1.5, 0}, {1, 1.5, 0}, {1, 1, 1}, {1, 1, 2}}},
        {"huge action stays at 0", {{0, 1e300, 0}, {0, 1e300, 0}, {0, -1e300, 0}}},
        {"NaN action stays at 0", {{0, kNaN, 0}, {0, kNaN, 0}}},
        {"constant huge mood counts", {{1e300, 0, 1}, {1e300, 0, 2}, {1e300, 0, 3}, {0, 0, 1}}},
        {"constant NaN mood counts", {{kNaN, 0, 1}, {kNaN, 0, 2}, {kNaN, 0, 3}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Reset once per sequence, not per draw, because each expected frame depends on the draws
        // before it.
        reset();
        int step = 0;
        for (const Draw& d : sequence.draws) {
            draw(d.mood, d.action);
            EXPECT_EQ(state.actionFrame, d.frame) << "draw " << ++step;
        }
    }
}

TEST_F(LampPoseTest, FrameCounterStopsAtSixty)
{
    for (int i = 1; i <= 70; ++i) {
        draw(0, 0);
        // Stops at the first mismatch, since one wrong count would make the following ones wrong
        // as well.
        ASSERT_EQ(state.actionFrame, i < 60 ? i : 60) << "draw " << i;
    }
    // The stop at 60 is not final: a changed mood restarts the count.
    draw(1, 0);
    EXPECT_EQ(state.actionFrame, 1);
}

TEST_F(LampPoseTest, ControlValuesTruncateTowardZero)
{
    // The last two values lie beyond the largest int32_t in magnitude only by their fraction, so
    // they must still be converted and not treated as out of range. A double holds the .5 exactly
    // at this size.
    const struct {
        double value;
        int32_t truncated;
    } cases[] = {
        {2.9, 2}, {-0.5, 0}, {1.5, 1}, {-1.7, -1}, {3.99, 3},
        {2147483647.5, 2147483647}, {-2147483647.5, -2147483647},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        reset();
        // The same value goes in as mood and as action, so both conversions are held to one rule.
        draw(c.value, c.value);
        EXPECT_EQ(state.lastMood, c.truncated);
        EXPECT_EQ(state.lastAction, c.truncated);
    }
}

// Fractional actions hold their overlay at frame 0: Poke in Happy starts from a flat arm.
TEST_F(LampPoseTest, FractionalActionHoldsTheFirstFrameOfItsOverlay)
{
    // Only the two arm joints differ from the posture: Poke scales them by the sine of the frame,
    // which is 0 at frame 0, so 25 and 45 give way to 0. Flip stays 0 because Animation keeps its
    // initial value.
    LampPose expected = kHappyPosture;
    expected.basePitch = 0;
    expected.elbowPitch = 0;
    for (int i = 0; i < 5; ++i) {
        expectPose(draw(controlValue(LampMood::Happy), 1.5), expected);
    }
}

TEST_F(LampPoseTest, OverlaysAtTheirFrames)
{
    using Field = double LampPose::*;
    // A pointer to member lets a case name just the pose fields its overlay changes, and the check
    // then writes them over a copy of the posture.
    struct FieldValue {
        Field field;
        double value;
    };
    struct Case {
        LampMood mood;
        LampAction action;
        int frame;
        std::vector<FieldValue> fields;  // the rest keep the mood's posture
    };
    const Field hop = &LampPose::hop, lean = &LampPose::lean, br = &LampPose::baseRotation;
    const Field bp = &LampPose::basePitch, ep = &LampPose::elbowPitch;
    const Field lp = &LampPose::lampPitch, lr = &LampPose::lampRotation;
    const LampMood happy = LampMood::Happy, angry = LampMood::Angry, depressed = LampMood::Depressed;
    const LampAction poke = LampAction::Poke, yell = LampAction::Yell, confuse = LampAction::Confuse;
    const double p = kPi;
    auto sin = [](double x) { return std::sin(x); };
    auto cos = [](double x) { return std::cos(x); };
    // About 155.9. It serves twice in the Angry Confuse case: as the base rotation, and subtracted
    // from 180 for a lamp pitch of about 24.1.
    const double s5 = 180 * sin(5 * p / 15);

    // Frames are chosen on both sides of the points where an overlay changes formula. Happy Poke
    // raises the arm up to 15, swings the base from 16 to 44 and returns from 45, counting down to
    // 60: frame 52 has 8 left, so base pitch is 25 + 20 * sin(8 pi / 30) = 39.9. An empty list
    // means the overlay has ended back in the posture; Happy and Depressed Yell instead hold their
    // end position at 60.
    const Case cases[] = {
        {happy, poke, 0, {{bp, 0}, {ep, 0}}},
        {happy, poke, 10, {{bp, 45 * sin(10 * p / 30)}, {ep, 90 * sin(10 * p / 30)}}},
        {happy, poke, 15, {{bp, 45}, {ep, 90}}},
        {happy, poke, 16, {{bp, 45}, {ep, 90}, {br, 0}}},
        {happy, poke, 30, {{bp, 45}, {ep, 90}, {br, 45 * sin(14 * 3 * p / 22)}}},
        {happy, poke, 44, {{bp, 45}, {ep, 90}, {br, 45 * sin(28 * 3 * p / 22)}}},
        {happy, poke, 45, {{bp, 45}, {ep, 90}}},
        {happy, poke, 52, {{bp, 25 + 20 * sin(8 * p / 30)}, {ep, 45 * (1 + sin(8 * p / 30))}}},
        {happy, poke, 60, {}},
        {angry, poke, 3, {{hop, sin(3 * p / 5)}, {ep, 105 - 90 * sin(3 * p / 10)}, {bp, 45 - 45 * sin(3 * p / 10)}}},
        {angry, poke, 5, {{hop, 0}, {ep, 15}, {bp, 0}}},
        {angry, poke, 6, {{ep, 15}, {bp, 0}, {lr, 180 * sin(2 * p / 15) - 90}}},
        {angry, poke, 12, {{ep, 15}, {bp, 0}, {lr, 180 * sin(7 * 2 * p / 15) - 90}}},
        {angry, poke, 49, {{ep, 15}, {bp, 0}, {lr, 180 * sin(44 * 2 * p / 15) - 90}}},
        {angry, poke, 55, {{ep, 105 - 90 * cos(5 * p / 20)}, {bp, 45 - 45 * cos(5 * p / 20)}}},
        {angry, poke, 60, {}},
        {depressed, poke, 10, {{ep, 70 - 25 * sin(10 * p / 30)}, {lr, 75 * sin(10 * p / 30)}}},
        {depressed, poke, 30, {{ep, 45}, {lr, 75}}},
        {depressed, poke, 50, {{ep, 70 - 25 * cos(5 * p / 30)}, {lr, 75 * cos(5 * p / 30)}}},
        {depressed, poke, 60, {}},
        {happy, yell, 30, {{bp, 25 * cos(30 * p / 120)}, {ep, 45 + 25 * sin(30 * p / 120)},
                           {lp, 45 * (1 + sin(30 * p / 120))}, {lr, 90 * cos(30 * p / 120)}}},
        {happy, yell, 60, {{bp, 0}, {ep, 70}, {lp, 90}, {lr, 0}}},
        {angry, yell, 3, {{hop, 2 - 2 * cos(3 * p / 6)}, {lr, 135 * sin(3 * p / 10) - 90},
                          {bp, 45 - 35 * sin(3 * p / 6)}, {ep, 105 - 75 * sin(3 * p / 6)}}},
        {angry, yell, 60, {}},
        {depressed, yell, 30, {{lean, 85 * sin(30 * p / 120)}, {ep, 70 - 70 * sin(30 * p / 120)},
                               {lp, 95 + 85 * sin(30 * p / 120)}}},
        {depressed, yell, 60, {{lean, 85}, {ep, 0}, {lp, 180}}},
        {happy, confuse, 10, {{lr, -90 * sin(10 * p / 30)}}},
        {happy, confuse, 15, {{lr, -90}}},
        {happy, confuse, 16, {{br, 0}, {lr, -90}}},
        {happy, confuse, 45, {{br, 180 * sin(29 * p / 60)}, {lr, -90}}},
        {happy, confuse, 50, {{br, 180 * cos(4 * p / 28)}, {lr, -90 * cos(4 * p / 14)}}},
        {happy, confuse, 60, {}},
        {angry, confuse, 5, {{br, s5}, {lp, 180 - s5}, {ep, 105 - 105 * sin(5 * p / 15)},
                             {bp, 45 - 45 * sin(5 * 7 * p / 60)}, {lr, 180 * sin(5 * 7 * p / 60) - 90}}},
        {angry, confuse, 60, {}},
        {depressed, confuse, 5, {{ep, 70 + 65 * sin(5 * 2 * p / 15)}}},
        {depressed, confuse, 60, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mood " << controlValue(c.mood) << ", action " << controlValue(c.action)
                                        << ", frame " << c.frame);
        reset();
        setAllJointSliders();
        // The first draw changes the action, so it is frame 0; each further draw adds one.
        LampPose pose;
        for (int i = 0; i <= c.frame; ++i) {
            pose = draw(controlValue(c.mood), controlValue(c.action));
        }
        // Guards the comparison below: a pose from another frame would fail with misleading joint
        // differences. The count works only for an action other than 0, since an unchanged action
        // would start at 1.
        ASSERT_EQ(state.actionFrame, c.frame);
        LampPose expected = fixedPosture(c.mood);
        expected.flip = kFlipAt50;
        for (const FieldValue& f : c.fields) {
            // Listed fields replace the posture's value rather than add to it, so a hop of sin(3
            // pi / 5) in Angry Poke is the total hop, even with Animation at 50.
            expected.*(f.field) = f.value;
        }
        expectPose(pose, expected);
    }
}

// The check of a frame's numbers counts on the hop's bound: every mood, action
// and action frame, over the Animation slider and past it.
TEST_F(LampPoseTest, NoPoseHopsFurtherThanTheLargestHop)
{
    double highest = 0;
    // Mood 4 and action 4 lie one past the values with a posture or overlay of their own, so the
    // fallback paths are held to the bound too.
    for (int mood = 0; mood <= 4; ++mood) {
        for (int action = 0; action <= 4; ++action) {
            // 2.5 is exact in binary, so the 49 steps accumulate no rounding and land exactly on
            // 50, where Normal mood reaches its peak hop of 4.
            for (double animation = -10; animation <= 110; animation += 2.5) {
                reset();
                // Must follow reset(), which clears the slider.
                controls[Animation] = animation;
                for (int frame = 0; frame <= 61; ++frame) {
                    // The absolute value makes the bound cover downward movement as well.
                    const double hop = std::fabs(draw(mood, action).hop);
                    ASSERT_LE(hop, kLargestHop) << "mood " << mood << ", action " << action
                                                << ", Animation " << animation << ", frame " << frame;
                    highest = std::max(highest, hop);
                }
            }
        }
    }
    // The loop proves only that the bound is not too small; this check also fails if it is too
    // large.
    EXPECT_NEAR(highest, kLargestHop, 1e-9) << "the bound is the highest hop, not a guess above it";
}

} // namespace

// The lamp's pose step: mood posture, action overlays and the frame counter.
#include "lamp/lamp_pose.h"

#include <cmath>
#include <limits>

#include "lamp/lamp_controls.h"

namespace {

// The factors of pi as fixed 64-bit values, so every build poses the lamp alike.
constexpr double kThreePiOver100 = 0.0942477796076938;
constexpr double kPiOver100 = 0.031415926535897934;
constexpr double kPiOver50 = 0.06283185307179587;
constexpr double kPiOver30 = 0.10471975511965977;
constexpr double kPiOver60 = 0.05235987755982988;
constexpr double kThreePiOver22 = 0.42839899821679;
constexpr double kPiOver5 = 0.6283185307179586;
constexpr double kPiOver10 = 0.3141592653589793;
// Poke and Confuse each keep their own 2π/15, one bit apart, so both match their step exactly.
constexpr double kTwoPiOver15Poke = 0.4188790204786391;
constexpr double kTwoPiOver15Confuse = 0.41887902047863906;
constexpr double kPiOver20 = 0.15707963267948966;
constexpr double kPiOver120 = 0.02617993877991494;
constexpr double kPiOver6 = 0.5235987755982988;
constexpr double kPiOver28 = 0.1121997376282069;
constexpr double kPiOver14 = 0.2243994752564138;
constexpr double kPiOver15 = 0.20943951023931953;
constexpr double kSevenPiOver60 = 0.3665191429188092;

constexpr int32_t kLastFrame = 60;

// Stands for every mood or action value that has no int32 truncation; it is
// reserved, so it never equals a real mood or action.
constexpr int32_t kOutOfRange = std::numeric_limits<int32_t>::min();

// Truncates toward zero only where the result fits (converting anything else is
// undefined); NaN, infinities and values beyond int32 all give kOutOfRange.
int32_t truncateControl(double value) {
    if (!(value > -2147483648.0 && value < 2147483648.0)) {
        return kOutOfRange;
    }
    return static_cast<int32_t>(value);
}

// Keeps a normal-mood joint within 0..hi.
double clampJoint(double value, double hi) {
    if (value > hi) {
        return hi;
    }
    return value < 0 ? 0 : value;
}

// The hop and flip run over Animation 25 to 75; below it rests, above it holds.
double jumpPhase(double animation) {
    if (animation < 25) {
        return 0;
    }
    if (animation > 75) {
        return 50;
    }
    return animation - 25;
}

LampPose fixedPosture(double baseRotation, double basePitch, double elbowPitch, double lampPitch,
                      double lampRotation) {
    LampPose pose;
    pose.baseRotation = baseRotation;
    pose.basePitch = basePitch;
    pose.elbowPitch = elbowPitch;
    pose.lampPitch = lampPitch;
    pose.lampRotation = lampRotation;
    return pose;
}

// The normal mood follows the joint sliders, swung further by Animation.
LampPose normalPosture(const double* c) {
    const double a = c[Animation];
    LampPose pose;
    pose.baseRotation = c[BaseRotation];
    pose.basePitch = clampJoint(c[BasePitch] + 45 * std::sin(a * kThreePiOver100), 45);
    pose.elbowPitch = clampJoint(c[ElbowPitch] + 90 * std::sin(a * kThreePiOver100), 135);
    pose.lampPitch = clampJoint(c[LampPitchControl] + 135 * std::sin(a * kPiOver100), 180);
    pose.lampRotation = c[LampRotationControl];
    pose.reel = -c[Reel];
    pose.lean = c[Lean];
    pose.hop = 4 * std::sin(jumpPhase(a) * kPiOver50);
    return pose;
}

// Every field but flip, from the mood.
LampPose moodPosture(int32_t mood, const double* c) {
    switch (static_cast<LampMood>(mood)) {
    case LampMood::Normal:
        return normalPosture(c);
    case LampMood::Happy:
        return fixedPosture(0, 25, 45, 45, 90);
    case LampMood::Angry:
        return fixedPosture(0, 45, 105, 180, -90);
    case LampMood::Depressed:
        return fixedPosture(0, 0, 70, 95, 0);
    }
    return fixedPosture(0, 0, 0, 45, 0);
}

void pokeHappy(double f, LampPose& pose) {
    if (f <= 15) {
        pose.basePitch = 45 * std::sin(f * kPiOver30);
        pose.elbowPitch = 90 * std::sin(f * kPiOver30);
    } else if (f <= 44) {
        pose.basePitch = 45;
        pose.elbowPitch = 90;
        pose.baseRotation = 45 * std::sin((f - 16) * kThreePiOver22);
    } else {
        pose.basePitch = 25 + 20 * std::sin((60 - f) * kPiOver30);
        pose.elbowPitch = 45 * (1 + std::sin((60 - f) * kPiOver30));
    }
}

void pokeAngry(double f, LampPose& pose) {
    if (f <= 5) {
        pose.hop = std::sin(f * kPiOver5);
        pose.elbowPitch = 105 - 90 * std::sin(f * kPiOver10);
        pose.basePitch = 45 - 45 * std::sin(f * kPiOver10);
    } else if (f <= 49) {
        pose.elbowPitch = 15;
        pose.basePitch = 0;
        pose.lampRotation = 180 * std::sin((f - 5) * kTwoPiOver15Poke) - 90;
    } else {
        pose.elbowPitch = 105 - 90 * std::cos((f - 50) * kPiOver20);
        pose.basePitch = 45 - 45 * std::cos((f - 50) * kPiOver20);
    }
}

void pokeDepressed(double f, LampPose& pose) {
    if (f <= 15) {
        pose.elbowPitch = 70 - 25 * std::sin(f * kPiOver30);
        pose.lampRotation = 75 * std::sin(f * kPiOver30);
    } else if (f <= 44) {
        pose.elbowPitch = 45;
        pose.lampRotation = 75;
    } else {
        pose.elbowPitch = 70 - 25 * std::cos((f - 45) * kPiOver30);
        pose.lampRotation = 75 * std::cos((f - 45) * kPiOver30);
    }
}

void yellHappy(double f, LampPose& pose) {
    pose.basePitch = 25 * std::cos(f * kPiOver120);
    pose.elbowPitch = 45 + 25 * std::sin(f * kPiOver120);
    pose.lampPitch = 45 * (1 + std::sin(f * kPiOver120));
    pose.lampRotation = 90 * std::cos(f * kPiOver120);
}

void yellAngry(double f, LampPose& pose) {
    pose.hop = 2 - 2 * std::cos(f * kPiOver6);
    pose.lampRotation = 135 * std::sin(f * kPiOver10) - 90;
    pose.basePitch = 45 - 35 * std::sin(f * kPiOver6);
    pose.elbowPitch = 105 - 75 * std::sin(f * kPiOver6);
}

void yellDepressed(double f, LampPose& pose) {
    pose.lean = 85 * std::sin(f * kPiOver120);
    pose.elbowPitch = 70 - 70 * std::sin(f * kPiOver120);
    pose.lampPitch = 95 + 85 * std::sin(f * kPiOver120);
}

void confuseHappy(double f, LampPose& pose) {
    if (f <= 15) {
        pose.lampRotation = -90 * std::sin(f * kPiOver30);
    } else if (f <= 45) {
        pose.baseRotation = 180 * std::sin((f - 16) * kPiOver60);
        pose.lampRotation = -90;
    } else {
        pose.baseRotation = 180 * std::cos((f - 46) * kPiOver28);
        pose.lampRotation = -90 * std::cos((f - 46) * kPiOver14);
    }
}

void confuseAngry(double f, LampPose& pose) {
    const double s = 180 * std::sin(f * kPiOver15);
    pose.baseRotation = s;
    pose.lampPitch = 180 - s;
    pose.elbowPitch = 105 - 105 * std::sin(f * kPiOver15);
    pose.basePitch = 45 - 45 * std::sin(f * kSevenPiOver60);
    pose.lampRotation = 180 * std::sin(f * kSevenPiOver60) - 90;
}

void confuseDepressed(double f, LampPose& pose) {
    pose.elbowPitch = 70 + 65 * std::sin(f * kTwoPiOver15Confuse);
}

using Overlay = void (*)(double, LampPose&);

// The overlay of an action in a mood, or none (mood Normal, action Nothing, other values).
Overlay overlayFor(int32_t action, int32_t mood) {
    static const Overlay overlays[3][3] = {
        {pokeHappy, pokeAngry, pokeDepressed},
        {yellHappy, yellAngry, yellDepressed},
        {confuseHappy, confuseAngry, confuseDepressed},
    };
    if (action < 1 || action > 3 || mood < 1 || mood > 3) {
        return nullptr;
    }
    return overlays[action - 1][mood - 1];
}

}  // namespace

LampAnimationState& lampAnimationState() {
    static LampAnimationState state;
    return state;
}

LampPose poseFromControls(const double* controls, LampAnimationState& state) {
    // Mood: a change restarts the clock at 1, otherwise it advances up to the last frame.
    const int32_t mood = truncateControl(controls[Mood]);
    if (mood != state.lastMood) {
        state.lastMood = mood;
        state.actionFrame = 1;
    } else if (state.actionFrame < kLastFrame) {
        ++state.actionFrame;
    }

    LampPose pose = moodPosture(mood, controls);

    // Action: any difference, even a fraction like 1.5 against 1, restarts the clock at 0.
    const double action = controls[Action];
    if (action != static_cast<double>(state.lastAction)) {
        state.actionFrame = 0;
    }
    state.lastAction = truncateControl(action);

    if (Overlay overlay = overlayFor(state.lastAction, state.lastMood)) {
        overlay(state.actionFrame, pose);
    }

    pose.flip = 360 * std::sin(jumpPhase(controls[Animation]) * kPiOver100);
    return pose;
}

LampStep stepLampPose(const double* controls, const LampAnimationState& clock) {
    LampStep step{LampPose(), clock};
    step.pose = poseFromControls(controls, step.next);
    return step;
}

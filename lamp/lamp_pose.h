// The lamp's pose step: turns the control values and the mood/action frame
// counter into the joint values of one frame. Pure arithmetic, no toolkit, no GL.
#pragma once

#include <cstdint>

// The lamp's joint values for one frame. Angles in degrees, hop in scene units.
struct LampPose {
    double hop = 0;           // lift of the whole lamp, added to its Y position, scene units
    double reel = 0;          // rocking about the z axis through x = -2.1, degrees
    double lean = 0;          // rocking the other way, about the z axis through x = +2.1, degrees
    double flip = 0;          // turn of the whole lamp about the z axis through (0, 4, 0), degrees
    double baseRotation = 0;  // turntable, about the lamp's upright axis, degrees
    double basePitch = 0;     // tilt of the lower arm, degrees
    double elbowPitch = 0;    // bend of the elbow, degrees
    double lampPitch = 0;     // tilt of the head, degrees
    double lampRotation = 0;  // roll of the head about its own axis, degrees
};

// The mood control's value truncated toward zero.
enum class LampMood : int32_t { Normal = 0, Happy = 1, Angry = 2, Depressed = 3 };

// The action control's value truncated toward zero.
enum class LampAction : int32_t { Nothing = 0, Poke = 1, Yell = 2, Confuse = 3 };

// The action clock, kept from one draw to the next.
struct LampAnimationState {
    int32_t actionFrame = 0;  // draws since the mood or the action last changed, 0..60
    int32_t lastMood = 0;     // the mood the latest draw saw
    int32_t lastAction = 0;   // the action the latest draw saw
};

// The one animation state of the process, all 0 at start.
LampAnimationState& lampAnimationState();

// A pose step's result: the frame's pose and the clock the step leaves for the
// next draw (the spot light's dimming reads that clock too).
struct LampStep {
    LampPose pose;
    LampAnimationState next;
};

// The pose step as a pure function: the values of all 17 controls and the clock
// before the draw in, the pose and the clock after it out.
LampStep stepLampPose(const double* controls, const LampAnimationState& clock);

// One pose step: reads the values of all 17 controls (indexed as in
// lamp/lamp_controls.h), advances the frame counter in `state` and returns the pose.
LampPose poseFromControls(const double* controls, LampAnimationState& state);

// Sweep values, keyed values and the values of a frame.
#include "render/sequence/frame_schedule.h"

#include "controls/control_table.h"

double sweepValue(const ControlSweep& sweep, int frameCount, int frame) {
    // Besides holding from up to frame 0, this keeps a run of one frame away from the division by
    // frameCount - 1, which would be zero.
    if (frameCount <= 1 || frame <= 0)
        return sweep.from;
    // The last frame is given exactly: from + (to - from) may miss to by a rounding.
    if (frame >= frameCount - 1)
        return sweep.to;
    // From 0 to 10 over 5 frames, frame 2 gives 0 + 10 * 2 / 4 = 5.
    return sweep.from + (sweep.to - sweep.from) * frame / (frameCount - 1);
}

// Builds a frame's values in layers: the base pose or the interpolated keys, then the sweeps, then
// the settings. Each layer overwrites the one before, so a setting wins over a sweep of the same
// index, and within a layer the later entry wins. An index outside the scene's values is skipped.
SceneValues sceneValuesAtFrame(const SceneSchedule& schedule, int frame) {
    SceneValues values = schedule.keys.empty()
                             ? schedule.base
                             : keyedValues(schedule.keys, schedule.interpolation, frame);
    for (const ControlSweep& sweep : schedule.sweeps)
        if (sweep.index >= 0 && sweep.index < SceneValueCount)
            values[sweep.index] = sweepValue(sweep, schedule.frameCount, frame);
    for (const ControlSetting& setting : schedule.settings)
        if (setting.index >= 0 && setting.index < SceneValueCount)
            values[setting.index] = setting.value;
    return values;
}

LampControlValues initialControlValues() {
    // The control table is filled whole, and only each control's value is taken from it.
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    LampControlValues values{};
    for (int i = 0; i < LampControlCount; ++i)
        values[i] = table[i].value;
    return values;
}

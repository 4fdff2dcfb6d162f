// The values file's columns from the camera values and the control table.
#include "render/cli/value_columns.h"

#include "controls/control_table.h"
#include "lamp/camera_values.h"

// The order here, camera values and then controls, must match valueColumnNumbers, since only
// position pairs a name with its number.
std::vector<std::string> valueColumnNames() {
    std::vector<std::string> names;
    for (int c = 0; c < CameraValueCount; ++c)
        names.push_back(cameraValueName(static_cast<CameraValue>(c)));
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    for (const ControlSpec& control : table)
        names.push_back(control.name);
    return names;
}

std::vector<double> valueColumnNumbers(const SceneValues& values) {
    std::vector<double> numbers;
    for (int c = 0; c < CameraValueCount; ++c) {
        const CameraValue value = static_cast<CameraValue>(c);
        // SceneValues stores the camera values after the controls, so they are looked up by id.
        // Angles are converted from radians: pi becomes 180.
        numbers.push_back(cameraValueForCommandLine(value, values[cameraValueId(value)]));
    }
    for (int i = 0; i < LampControlCount; ++i)
        numbers.push_back(values[i]);
    return numbers;
}

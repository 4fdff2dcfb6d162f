// CSV header and rows of the values file.
#include "export/values/values_csv.h"

#include "app/control_table.h"
#include "render/cli/camera_values.h"

#include <cstdio>

namespace {

void appendNumber(std::string& row, double number) {
    char text[64];
    std::snprintf(text, sizeof text, ",%.6f", number);
    row += text;
}

}  // namespace

std::string csvField(const std::string& text) {
    const bool needsQuotes = text.find_first_of(",\"\r\n") != std::string::npos ||
                             (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!needsQuotes)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

std::string valuesCsvHeader() {
    std::string header = "frame";
    for (int c = 0; c < CameraValueCount; ++c)
        header += std::string(",") + cameraValueName(static_cast<CameraValue>(c));
    ControlSpec table[LampControlCount];
    fillControlTable(table);
    for (const ControlSpec& control : table)
        header += "," + csvField(control.name);
    return header + "\n";
}

std::string valuesCsvRow(int frame, const SceneValues& values) {
    std::string row = std::to_string(frame);
    for (int c = 0; c < CameraValueCount; ++c) {
        const CameraValue value = static_cast<CameraValue>(c);
        appendNumber(row, cameraValueForCommandLine(value, values[cameraValueId(value)]));
    }
    for (int i = 0; i < LampControlCount; ++i)
        appendNumber(row, values[i]);
    return row + "\n";
}

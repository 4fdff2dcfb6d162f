// ControlSpec construction and assignment with the bounded name copy.
#include "controls/control_spec.h"

#include <cstring>

namespace {

// Copies at most 127 bytes and zero-fills the rest, so the field always ends in a terminator.
void copyName(char (&field)[128], const char* text) {
    std::memset(field, 0, sizeof field);
    if (text)
        std::memcpy(field, text, strnlen(text, sizeof field - 1));
}

} // namespace

ControlSpec::ControlSpec() : minimum(0.0f), maximum(1.0f), step(0.1f), value(0.0f) {}

ControlSpec::ControlSpec(const char* text, float minimumValue, float maximumValue, float stepValue,
                         float initialValue)
    : minimum(minimumValue), maximum(maximumValue), step(stepValue), value(initialValue) {
    copyName(name, text);
}

ControlSpec& ControlSpec::operator=(const ControlSpec& other) {
    if (this == &other)
        return *this;
    copyName(name, other.name);
    minimum = other.minimum;
    maximum = other.maximum;
    step = other.step;
    value = other.value;
    return *this;
}

// The one written form of a size.
#include "common/size_text.h"

std::string sizeText(long long width, long long height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

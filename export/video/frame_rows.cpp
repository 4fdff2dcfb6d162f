// Row by row, each padding pixel a copy of the one before it.
#include "export/video/frame_rows.h"

#include <cstddef>
#include <cstring>

void copyTopRowFirst(const unsigned char* pixels, int width, int height, int toWidth, int toHeight,
                     uint8_t* to) {
    const size_t fromRow = static_cast<size_t>(width) * 3;
    const size_t toRow = static_cast<size_t>(toWidth) * 3;
    for (int y = 0; y < toHeight; ++y) {
        const int fromY = height - 1 - (y < height ? y : height - 1);
        uint8_t* row = to + y * toRow;
        std::memcpy(row, pixels + fromY * fromRow, fromRow);
        for (size_t x = fromRow; x < toRow; x += 3)
            std::memcpy(row + x, row + x - 3, 3);
    }
}

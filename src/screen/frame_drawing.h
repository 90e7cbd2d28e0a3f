#pragma once
#include <cstdint>

#include "screen/console.h"

namespace tarvo {

enum class Branch { Left, Right, Up, Down };

// style 1 draws single lines, every other style double lines.
void drawBox(Console& con, int row, int column, int height, int width, int style);
void drawJoinedBox(Console& con, int row, int column, int height, int width, int style);
void drawHLine(Console& con, int row, int column, int length, int style);
void drawVLine(Console& con, int row, int column, int length, int style);
// The character to write at the cursor so the drawn line joins what is there.
std::uint8_t pickJunction(const Console& con, Branch family, std::uint8_t drawn);

}  // namespace tarvo

#pragma once
#include <string>
#include <vector>

#include "editor/editor.h"
#include "model/map_check.h"

namespace tarvo {

// The [M] command: every room in use (and every empty room that still has a link) on one
// screen, with its links and a mark where the map check found something; the selected room's
// whole description and its findings below. Enter makes the selected room the current room;
// Esc or Q puts the main screen back exactly as it was.
void RoomList(Editor& ed);

// A room's whole description and then its findings on the rows from top, across columns 2-79;
// what does not fit ends in ».
void drawRoomDetail(Console& con, const std::string& description,
                    const std::vector<Finding>& findings, int top, int rows);

// A text cut into rows of at most width characters, between words where it can be.
std::vector<std::string> wrapText(const std::string& text, std::size_t width);

}  // namespace tarvo

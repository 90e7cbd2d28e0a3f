#pragma once

#include "core/editor.h"

namespace tarvo {

void drawMainFrame(Editor& ed);
void drawDirectionLetters(Editor& ed);
void drawTitleBar(Editor& ed);
// Room 0 only rewrites the link paths and the panel's direction rows.
void showRoomView(Editor& ed, int room);
void drawCommandMenu(Editor& ed);

}  // namespace tarvo

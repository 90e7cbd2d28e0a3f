#pragma once

#include "core/editor.h"

namespace tarvo {

void drawMainFrame(Editor& ed);
void drawDirectionLetters(Editor& ed);
void drawTitleBar(Editor& ed);
// Room 0 only rewrites the link paths and the panel's direction rows.
void showRoomView(Editor& ed, int room);
void drawCommandMenu(Editor& ed);
// The banner in the bottom border.
void drawBanner(Editor& ed);
// The whole main screen drawn afresh, after a long line input has scrolled it away.
void redrawMainScreen(Editor& ed);

}  // namespace tarvo

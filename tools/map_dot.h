#pragma once
#include <string>

#include "model/editor_state.h"

namespace tarvo::tool {

// The map as a Graphviz digraph: a box for each room in use, labelled with its number and
// description; an edge for each link, labelled at the room it leaves with its direction.
// A link and its way back make one edge with two heads; a one-way link is dashed. North
// and South edges run from the bottom of one box to the top of the other, West and East
// from side to side with both rooms on one rank, Up and Down in their own colour without
// a say in the layout. Links to rooms not in use end at red dashed boxes.
std::string mapToDot(const MapModel& map);

}  // namespace tarvo::tool

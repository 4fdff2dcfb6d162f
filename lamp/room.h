// The textured room the lamp stands in: wooden floor and three walls, a round
// rug and three round pictures.
#pragma once

// Draws the room in the current frame; leaves the model-view matrix as it found
// it, texturing off and the room's 0.2 grey material current.
void drawRoom();

// How far a ray from the point from along the direction along (any length)
// runs to the first room surface it meets: floor, rug, walls or pictures, or,
// where the walls end, the open top (y = 30) and front (z = 15). A ray from
// outside the room that meets none of them, or no direction, gives 6 units,
// about the start-up lamp's reach to the rug. Pure: no OpenGL.
double roomReach(const double from[3], const double along[3]);

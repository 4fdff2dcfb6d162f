// The textured room the lamp stands in: wooden floor and three walls, a round
// rug and three round pictures.
#pragma once

// Draws the room in the current frame; leaves the model-view matrix as it found
// it, texturing off and the room's 0.2 grey material current.
void drawRoom();

#include "lamp/room.h"
void drawRoom() {}

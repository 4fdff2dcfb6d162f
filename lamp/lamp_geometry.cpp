#include "lamp/lamp_geometry.h"
void drawLamp(const LampPose&) {}

// The primitive shapes all model geometry is built from. Each draws in the
// current model-view frame, honours the draw mode and quality, and while a ray
// scene export runs writes its entry instead of drawing (all but the open cone).
#pragma once

// Sphere of the given radius centred at the origin.
void primSphere(double radius);

// Axis-aligned box from the origin to (x, y, z).
void primBox(double x, double y, double z);

// Solid of revolution about z from z = 0 (bottomRadius) to z = height (topRadius),
// each end closed by a disc when its radius is above 0.
void primCylinder(double height, double bottomRadius, double topRadius);

// One triangle p1, p2, p3 with the unnormalised normal (p2 - p1) x (p3 - p1).
void primTriangle(double x1, double y1, double z1, double x2, double y2, double z2, double x3,
                  double y3, double z3);

// Lateral surface of a cone, apex at the origin, rim of the given radius in the plane
// z = height; no base. Never exported: it always draws.
void primOpenCone(double height, double radius);

// Slices (and stacks, loops) of the quadrics and divisions of the open cone's fan
// at the current quality.
int quadricSlicesForQuality();
int coneDivisionsForQuality();

// Draws the six texture images of the room and the lamp and writes them as
// 24-bit BMP files:  make_textures OUTPUT_DIR
// Every picture is computed per pixel from shapes, gradients and noise with
// fixed seeds, so every run writes the same files.
#include "image/bmp.h"
#include "tools/painting.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace painting;

// ---- Wood: eight planks with wavy grain, staggered joints and a few knots ----

constexpr int woodPlanks = 8;

Color woodAt(Vec p, double pixel) {
    const double plankCoord = (p.y + 1) / 2 * woodPlanks;
    const int plank = static_cast<int>(std::floor(plankCoord));
    const double across = plankCoord - plank;  // 0 to 1 over the plank's width
    Random plankRandom(1000 + plank);
    const double joint = plankRandom.range(-0.8, 0.8);
    const int board = plank * 2 + (p.x > joint ? 1 : 0);
    Random boardRandom(5000 + board);

    Color base = mix(hex(0xC08A52), hex(0xE6B277), boardRandom.uniform());
    base = mix(base, hex(0xB0653A), 0.35 * boardRandom.uniform());

    // Growth rings cut lengthwise: stripes along the plank, bent by noise and knots.
    double along = p.x * 2.2 + board * 7.3;
    double rings = across * boardRandom.range(3.5, 6.0) +
                   2.2 * fbm(along * 0.9, across * 1.3 + board, 11) +
                   0.6 * std::sin(along * 0.8 + board);
    double knotShade = 0;
    if (boardRandom.uniform() < 0.55) {
        Vec knot{boardRandom.range(-0.9, 0.9), boardRandom.range(0.3, 0.7)};
        double d = std::hypot((p.x - knot.x) / 0.035, (across - knot.y) / 0.22);
        // The grain flows around the knot, and the knot has rings of its own.
        rings += 2.0 * std::exp(-d * d * 0.08) * std::tanh((across - knot.y) / 0.12);
        double near = std::exp(-d * d * 0.2);
        rings = rings * (1 - near) + 0.45 * d * near;
        knotShade = smoothstep(1.2, 0.4, d);
    }
    double ring = fract(rings);
    double lateWood = smoothstep(0.0, 0.12, ring) * (1 - smoothstep(0.35, 0.6, ring));
    Color c = mix(base, base * hex(0x9E7355), 0.75 * lateWood);
    c = mix(c, hex(0x4A2A14), 0.85 * knotShade);

    // Fine pores: long thin streaks along the grain.
    double pores = valueNoise(p.x * 5, p.y * 150, 23);
    c = c * (0.88 + 0.22 * pores);

    // Rounded plank edges and dark gaps between planks and at the joints.
    double edge = std::min(across, 1 - across) * (2.0 / woodPlanks);
    c = c * (0.72 + 0.28 * smoothstep(0, 0.035, edge));
    Paint paint(c, pixel);
    paint.fill(edge - 0.6 * pixel, hex(0x2B180C));
    paint.fill(std::abs(p.x - joint) - 0.6 * pixel, hex(0x2B180C));
    return paint.colour;
}

// ---- Monster: a friendly one-eyed purple monster on a round rug ----

const Color monsterFur = hex(0x8E5BD6);

// The rug: a warm woven field inside a teal border with dots.
Color rugAt(Vec p, double pixel) {
    double r = length(p);
    double angle = std::atan2(p.y, p.x);
    Color field = mix(hex(0xFFD75E), hex(0xFFB347), smoothstep(0.1, 0.85, r));
    double weave = valueNoise(p.x * 160, p.y * 160, 42);
    field = field * (0.96 + 0.03 * std::sin(r * 140) + 0.05 * (weave - 0.5) +
                     0.05 * (fbm(p.x * 6, p.y * 6, 41) - 0.5));
    Paint paint(field, pixel);
    // Confetti stars scattered on the field.
    Random random(77);
    for (int i = 0; i < 26; ++i) {
        double a = random.range(0, 6.2832), d = random.range(0.62, 0.8);
        Vec c{d * std::cos(a), d * std::sin(a)};
        Color colours[] = {hex(0xFF6F91), hex(0x4FC3F7), hex(0x7ED957), hex(0xFFFFFF)};
        paint.fill(circle(p, c, random.range(0.012, 0.022)), colours[i % 4], 0.9);
    }
    paint.fill(0.86 - r, hex(0x2A9D8F));
    paint.stroke(r - 0.865, 0.008, hex(0xFFFFFF));
    for (int i = 0; i < 32; ++i) {
        double a = i * 6.2832 / 32;
        paint.fill(circle(p, {0.925 * std::cos(a), 0.925 * std::sin(a)}, 0.024),
                   i % 2 ? hex(0xFFFFFF) : hex(0xFF6F91));
    }
    paint.fill(0.985 - r, hex(0x1D6F66));
    // Woven fringe at the rim.
    paint.fill(0.985 - r, hex(0x2A9D8F), 0.4 * (0.5 + 0.5 * std::sin(angle * 180)));
    return paint.colour;
}

// The lamp stands at the rug's centre, on the monster's belly; its face is
// higher up, clear of the lamp's base.
Color monsterAt(Vec p, double pixel) {
    Paint paint(rugAt(p, pixel), pixel);
    const Vec body{0, 0.1};
    const double bodyRadius = 0.54;
    double angle = std::atan2(p.y - body.y, p.x - body.x);
    Vec around{std::cos(angle), std::sin(angle)};
    double tufts = fbm(around.x * 9 + 5, around.y * 9 + 5, 53, 3);
    double furEdge = bodyRadius + 0.03 * (fbm(around.x * 2 + 5, around.y * 2 + 5, 52) - 0.5) +
                     0.022 * std::pow(std::abs(std::sin(angle * 17 + 6 * tufts)), 0.6);
    double bodyDist = length(p - body) - furEdge;

    // Shadow on the rug, feet, arms and horns behind the body.
    paint.fill(ellipse(p, {0.05, -0.5}, 0.5, 0.1), hex(0x000000), 0.22);
    for (int side = -1; side <= 1; side += 2) {
        Vec foot{side * 0.24, -0.44};
        paint.fill(ellipse(p, foot, 0.15, 0.09), monsterFur * 0.8);
        for (int toe = -1; toe <= 1; ++toe)
            paint.fill(circle(p, {foot.x + toe * 0.065, foot.y - 0.07}, 0.024), hex(0xFFF3D6));
        Vec shoulder{side * 0.45, 0.1}, hand{side * 0.74, 0.36};
        paint.fill(segment(p, shoulder, hand, 0.08), monsterFur * 0.9);
        paint.fill(circle(p, hand, 0.1), monsterFur * 0.9);
        for (int finger = -1; finger <= 1; ++finger) {
            Vec tip{hand.x + side * (0.09 + 0.02 * finger), hand.y + 0.07 + 0.04 * finger};
            paint.fill(circle(p, tip, 0.02), hex(0xFFF3D6));
        }
        double horn = taperedSegment(p, {side * 0.22, 0.5}, {side * 0.33, 0.8}, 0.075, 0.015);
        paint.fill(horn, mix(hex(0xFFF3D6), hex(0xE6C99A), smoothstep(0.8, 0.52, p.y)));
        paint.stroke(horn, 0.006, hex(0x6B4A2E));
    }

    // Body with a dome of light, fur texture and a lighter belly with a button.
    double fur = fbm(p.x * 30, p.y * 30, 61, 2);
    Color bodyColour =
        monsterFur * (0.55 + 0.6 * domeLight(p, body, bodyRadius, bodyRadius)) * (0.9 + 0.2 * fur);
    paint.fill(bodyDist, bodyColour);
    paint.stroke(bodyDist, 0.008, hex(0x3E1F6B));
    paint.fill(ellipse(p, {0, -0.08}, 0.3, 0.24), hex(0xD3B7F5) * (0.92 + 0.12 * fur), 0.9);
    paint.stroke(ellipse(p, {0, -0.1}, 0.025, 0.015), 0.006, hex(0x8E5BD6), 0.8);

    // Cheeks, one big eye looking at the viewer, and a wide open smile with two teeth.
    for (int side = -1; side <= 1; side += 2)
        paint.fill(ellipse(p, {side * 0.3, 0.24}, 0.07, 0.05), hex(0xFF8FB1), 0.7);
    const Vec eye{0, 0.43};
    paint.fill(circle(p, eye, 0.165), hex(0x3E1F6B));
    paint.fill(circle(p, eye, 0.15), hex(0xFFFFFF));
    paint.fill(circle(p, {eye.x + 0.012, eye.y - 0.01}, 0.085), hex(0x2FB36A));
    paint.fill(circle(p, {eye.x + 0.012, eye.y - 0.01}, 0.076), hex(0x45D483));
    paint.fill(circle(p, {eye.x + 0.016, eye.y - 0.014}, 0.043), hex(0x111111));
    paint.fill(circle(p, {eye.x - 0.025, eye.y + 0.035}, 0.022), hex(0xFFFFFF));
    paint.fill(circle(p, {eye.x + 0.045, eye.y - 0.035}, 0.01), hex(0xFFFFFF));

    double mouth = intersect(ellipse(p, {0, 0.26}, 0.22, 0.1), p.y - 0.26);
    paint.fill(mouth, hex(0x5A1530));
    paint.fill(intersect(circle(p, {0.03, 0.12}, 0.08), mouth), hex(0xFF7A9C));
    for (int side = -1; side <= 1; side += 2) {
        double tooth = intersect(box(p, {side * 0.08, 0.235}, 0.03, 0.026), mouth);
        paint.fill(tooth, hex(0xFFFFFF));
    }
    paint.stroke(mouth, 0.007, hex(0x3E1F6B));
    return paint.colour;
}

// The rug lies on the floor with its picture's top toward the room's open side,
// where the viewer stands, so the picture is stored upside down.
Color monsterOnFloorAt(Vec p, double pixel) { return monsterAt({p.x, -p.y}, pixel); }

// ---- Old man: a bald, white-bearded grandfather with round glasses ----

const Color skin = hex(0xF1C7A1);
const Color whiteHair = hex(0xF2F0EA);

// Soft white hair: a shape whose outline is frayed by noise.
double fluffy(double distance, Vec p, uint32_t seed) {
    return distance + 0.03 * (fbm(p.x * 14, p.y * 14, seed, 3) - 0.5);
}

Color oldManAt(Vec p, double pixel) {
    double r = length(p);
    Color background = mix(hex(0x5E8C7A), hex(0x1E3A34), smoothstep(0.0, 1.0, r + 0.2 * p.y));
    Paint paint(background, pixel);

    // Tweed jacket, shirt, bow tie and neck.
    double jacket = ellipse(p, {0, -1.25}, 0.92, 0.82);
    double tweed = fbm(p.x * 40, p.y * 40, 91, 2);
    paint.fill(jacket, hex(0x6B4F3A) * (0.85 + 0.3 * tweed) *
                           (0.8 + 0.25 * domeLight(p, {0, -1.1}, 0.95, 0.8)));
    paint.fill(segment(p, {0, -0.38}, {0, -0.55}, 0.13), skin * 0.82);
    double shirt = intersect(ellipse(p, {0, -0.75}, 0.2, 0.32), -(p.y + 0.95));
    paint.fill(shirt, hex(0xF5F5F0));
    paint.fill(intersect(taperedSegment(p, {0, -0.56}, {-0.13, -0.5}, 0.005, 0.05), jacket),
               hex(0xB3222B));
    paint.fill(intersect(taperedSegment(p, {0, -0.56}, {0.13, -0.5}, 0.005, 0.05), jacket),
               hex(0xB3222B));
    paint.fill(circle(p, {0, -0.56}, 0.025), hex(0x8E1820));
    for (int side = -1; side <= 1; side += 2) {
        double lapel = taperedSegment(p, {side * 0.16, -0.52}, {side * 0.05, -0.95}, 0.06, 0.01);
        paint.fill(intersect(lapel, jacket), hex(0x55402F));
    }

    // Ears and head.
    const Vec head{0, 0.07};
    for (int side = -1; side <= 1; side += 2) {
        paint.fill(ellipse(p, {side * 0.335, 0.04}, 0.065, 0.11), skin * 0.88);
        paint.fill(ellipse(p, {side * 0.34, 0.04}, 0.03, 0.06), skin * 0.72, 0.6);
    }
    double headDist = ellipse(p, head, 0.33, 0.43);
    paint.fill(headDist, skin * (0.7 + 0.4 * domeLight(p, head, 0.33, 0.43)));
    paint.fill(ellipse(p, {-0.1, 0.38}, 0.09, 0.05), hex(0xFFFFFF),
               0.35);  // shine on the bald crown

    // Forehead wrinkles and white hair at the sides.
    for (int i = 0; i < 3; ++i) {
        double y0 = 0.27 + 0.055 * i;
        double wrinkle = intersect(std::abs(p.y - (y0 + 0.6 * p.x * p.x)) - 0.006,
                                   std::abs(p.x) - 0.17 + 0.03 * i);
        paint.fill(wrinkle, skin * 0.7, 0.7);
    }
    for (int side = -1; side <= 1; side += 2) {
        double tuft = unite(ellipse(p, {side * 0.31, 0.16}, 0.11, 0.17),
                            ellipse(p, {side * 0.25, 0.27}, 0.09, 0.07));
        paint.fill(fluffy(tuft, p, 101 + side),
                   whiteHair * (0.85 + 0.15 * fbm(p.x * 50, p.y * 20, 7, 2)));
    }

    // Bushy eyebrows, eyes and round glasses.
    for (int side = -1; side <= 1; side += 2) {
        double brow = taperedSegment(p, {side * 0.06, 0.22}, {side * 0.23, 0.25}, 0.028, 0.04);
        paint.fill(fluffy(brow, p, 120 + side), whiteHair);
        Vec eye{side * 0.13, 0.11};
        paint.fill(ellipse(p, eye, 0.055, 0.03), hex(0xFFFFFF));
        paint.fill(circle(p, eye, 0.022), hex(0x4A6A8A));
        paint.fill(circle(p, eye, 0.011), hex(0x111111));
        paint.fill(circle(p, {eye.x - 0.008, eye.y + 0.008}, 0.006), hex(0xFFFFFF));
        paint.stroke(ellipse(p, {eye.x, eye.y + 0.032}, 0.06, 0.012), 0.004, skin * 0.65, 0.8);
        paint.fill(circle(p, eye, 0.1), hex(0xDDEEFF), 0.12);
        paint.stroke(circle(p, eye, 0.1), 0.011, hex(0x6E5020));
        paint.fill(segment(p, {side * 0.23, 0.12}, {side * 0.33, 0.14}, 0.009), hex(0x6E5020));
        paint.stroke(circle(p, {eye.x - 0.04, eye.y + 0.04}, 0.03), 0.005, hex(0xFFFFFF), 0.5);
    }
    paint.stroke(intersect(circle(p, {0, 0.09}, 0.04), -(p.y - 0.1)), 0.009, hex(0x6E5020));

    // Nose, rosy cheeks, mustache and beard with a small smile.
    paint.fill(ellipse(p, {0, -0.03}, 0.065, 0.1), skin * hex(0xF0D0C8) * 0.95);
    paint.fill(ellipse(p, {-0.02, 0.0}, 0.02, 0.04), hex(0xFFFFFF), 0.25);
    for (int side = -1; side <= 1; side += 2) {
        paint.fill(ellipse(p, {side * 0.03, -0.1}, 0.02, 0.012), skin * 0.55);
        paint.fill(ellipse(p, {side * 0.19, -0.05}, 0.07, 0.05), hex(0xF08080), 0.3);
    }
    double beard = intersect(ellipse(p, {0, -0.28}, 0.33, 0.3), p.y + 0.09 - 0.35 * p.x * p.x);
    Color strands = whiteHair * (0.8 + 0.2 * valueNoise(p.x * 60, p.y * 8, 131));
    paint.fill(fluffy(beard, p, 140), strands);
    paint.fill(ellipse(p, {0, -0.2}, 0.07, 0.03), hex(0xC0666A));
    for (int side = -1; side <= 1; side += 2) {
        double mustache = ellipse(rotated(p, {side * 0.085, -0.14}, side * 0.35),
                                  {side * 0.085, -0.14}, 0.11, 0.045);
        paint.fill(fluffy(mustache, p, 150 + side),
                   whiteHair * (0.9 + 0.1 * fbm(p.x * 40, p.y * 40, 9, 2)));
    }
    return paint.colour;
}

// ---- Nemo: an orange clownfish among bubbles over a sea anemone ----

const Color fishOrange = hex(0xFF7A1A);

// Distance to the fish's body: an egg, narrower toward the tail.
double fishBody(Vec p) {
    double taper = 1 - 0.45 * smoothstep(0.15, -0.55, p.x);
    return ellipse({p.x, p.y / taper}, {0.02, 0.02}, 0.56, 0.33) * taper;
}

// A white band across the body, bulging toward the head, with black edges.
void fishBand(Paint& paint, Vec p, double body, double x, double bulge, double width) {
    double bandCentre = x + bulge * (1 - 4 * p.y * p.y);
    double band = intersect(std::abs(p.x - bandCentre) - width, body);
    paint.fill(band - 0.018, hex(0x111111));
    paint.fill(band, hex(0xFFFFFF));
}

// An orange fin with the clownfish's black margin; faint rays fan out from root.
void fishFin(Paint& paint, Vec p, double fin, Vec root) {
    paint.fill(fin, hex(0x111111));
    double rays = 0.5 + 0.5 * std::cos(std::atan2(p.y - root.y, p.x - root.x) * 40);
    paint.fill(fin + 0.024, fishOrange * (0.88 + 0.1 * rays));
}

Color seaAt(Vec p, double pixel) {
    Color water = mix(hex(0x0A4F8F), hex(0x5CC8F2), smoothstep(-1.0, 1.0, p.y));
    double rays = 0;
    for (int i = 0; i < 5; ++i) {
        double slant = p.x + 0.35 * p.y - (-0.9 + 0.45 * i);
        rays += std::exp(-slant * slant * 180) * smoothstep(-0.6, 1.0, p.y);
    }
    water = water + hex(0xFFFFFF) * (0.12 * rays);
    Paint paint(water, pixel);
    // Sand and a pink sea anemone with swaying tentacles.
    double sand = p.y + 0.78 - 0.05 * std::sin(p.x * 4);
    paint.fill(sand, hex(0xE8D39A) * (0.85 + 0.2 * fbm(p.x * 20, p.y * 20, 171, 3)));
    for (int i = 0; i < 17; ++i) {
        double x = -0.55 + i * 0.07;
        double sway = 0.12 * std::sin(i * 1.7);
        Vec root{x * 0.6, -0.78}, tip{x + sway, -0.45 - 0.1 * std::cos(i * 2.3)};
        double tentacle = taperedSegment(p, root, tip, 0.04, 0.025);
        paint.fill(tentacle, mix(hex(0xD94F8A), hex(0xFF9EC7), smoothstep(-0.78, -0.45, p.y)));
        paint.fill(circle(p, tip, 0.028), hex(0xFFC2DD));
    }
    // Bubbles rising.
    Random random(303);
    for (int i = 0; i < 22; ++i) {
        Vec c{random.range(-0.85, 0.85), random.range(-0.3, 0.9)};
        double radius = random.range(0.012, 0.04);
        if (std::abs(c.x) < 0.6 && std::abs(c.y) < 0.45)
            continue;  // keep the fish clear
        paint.stroke(circle(p, c, radius), 0.004, hex(0xE0F7FF), 0.9);
        paint.fill(circle(p, {c.x - radius * 0.35, c.y + radius * 0.35}, radius * 0.25),
                   hex(0xFFFFFF), 0.9);
    }
    return paint.colour;
}

Color nemoAt(Vec p, double pixel) {
    Paint paint(seaAt(p, pixel), pixel);
    const double body = fishBody(p);

    // Fins behind the body: tail, dorsal, lower fin.
    fishFin(paint, p, ellipse(p, {-0.7, 0.02}, 0.19, 0.29), {-0.5, 0.02});
    double dorsal =
        unite(ellipse(p, {0.1, 0.34}, 0.15, 0.11), ellipse(p, {-0.2, 0.31}, 0.24, 0.14));
    fishFin(paint, p, dorsal, {0, 0.1});
    fishFin(paint, p, ellipse(rotated(p, {-0.14, -0.32}, -0.3), {-0.14, -0.32}, 0.18, 0.1),
            {-0.05, -0.2});
    fishFin(paint, p, ellipse(rotated(p, {0.2, -0.32}, 0.5), {0.2, -0.32}, 0.09, 0.065),
            {0.2, -0.2});

    // Body with a black outline, light from above, and three white bands.
    double scales = fbm(p.x * 28, p.y * 28, 191, 2);
    double light = domeLight(p, {0.02, 0.02}, 0.56, 0.33);
    paint.fill(body - 0.012, hex(0x111111));
    paint.fill(body, mix(fishOrange, hex(0xFFB060), 0.4 * light) * (0.72 + 0.4 * light) *
                         (0.95 + 0.1 * scales));
    fishBand(paint, p, body, 0.28, 0.04, 0.045);
    fishBand(paint, p, body, -0.1, 0.07, 0.055);
    fishBand(paint, p, body, -0.47, 0.0, 0.035);

    // Pectoral fin on the body, eye and smile.
    fishFin(paint, p, ellipse(rotated(p, {0.12, -0.08}, 0.6), {0.12, -0.08}, 0.11, 0.055),
            {0.2, -0.02});
    const Vec eye{0.38, 0.07};
    paint.fill(circle(p, eye, 0.085), hex(0x111111));
    paint.fill(circle(p, eye, 0.072), hex(0xFFFFFF));
    paint.fill(circle(p, {eye.x + 0.015, eye.y - 0.005}, 0.048), hex(0x111111));
    paint.fill(circle(p, {eye.x + 0.0, eye.y + 0.02}, 0.016), hex(0xFFFFFF));
    double smile = intersect(std::abs(circle(p, {0.5, -0.02}, 0.05)) - 0.008, p.y + 0.03);
    paint.fill(smile, hex(0x5A1A00));
    return paint.colour;
}

// ---- Front: a landscape of sky, sun, mountains, a lake and a meadow ----

double mountainRidge(double x) {
    return 0.12 + 0.28 * (1 - std::abs(2 * valueNoise(x * 1.6 + 3, 0.5, 211) - 1)) +
           0.06 * fbm(x * 6, 1.5, 212);
}

double hillLine(double x) {
    return -0.02 + 0.1 * fbm(x * 2.2 + 7, 0.3, 221) + 0.04 * std::sin(x * 2.5);
}

constexpr double horizon = -0.08;

Color skyAt(Vec p) {
    double t = smoothstep(horizon, 1.0, p.y);
    Color sky = t < 0.35 ? mix(hex(0xFFE8C2), hex(0x9AD3F0), t / 0.35)
                         : mix(hex(0x9AD3F0), hex(0x2F6FC0), (t - 0.35) / 0.65);
    double sunDistance = length(p - Vec{0.42, 0.5});
    sky = sky + hex(0xFFF1B0) * (0.55 * std::exp(-sunDistance * 7));
    double cloud =
        smoothstep(0.52, 0.72, fbm(p.x * 2.4 + 1, p.y * 5.5, 231, 5)) * smoothstep(0.15, 0.4, p.y);
    return mix(sky, hex(0xFFFFFF) * (0.9 + 0.1 * p.y), cloud);
}

// The far land above the water: mountains with snow, then green hills with pines.
Color landAt(Vec p, double pixel, Color behind) {
    Paint paint(behind, pixel);
    double ridge = mountainRidge(p.x);
    Color rock = mix(hex(0x6F83A8), hex(0x9FB0CC), fbm(p.x * 8, p.y * 8, 241, 3));
    paint.fill(p.y - ridge, rock);
    paint.fill(intersect(p.y - ridge, ridge - 0.06 - p.y - 0.03 * valueNoise(p.x * 30, 0, 242)),
               hex(0xF4F8FF), smoothstep(0.22, 0.3, ridge));
    double hills = hillLine(p.x);
    paint.fill(p.y - hills, mix(hex(0x3F7A36), hex(0x5E9E45), fbm(p.x * 10, p.y * 10, 251, 3)));
    Random random(260);
    for (int i = 0; i < 16; ++i) {
        double x = random.range(-0.95, 0.95);
        double h = random.range(0.08, 0.15);
        double base = hillLine(x) - 0.02;
        double tree = intersect(std::abs(p.x - x) - 0.045 * (1 - (p.y - base) / h), base - p.y);
        tree = intersect(tree, p.y - base - h);
        paint.fill(tree, hex(0x1F4A2A) * random.range(0.8, 1.1));
    }
    return paint.colour;
}

Color frontAt(Vec p, double pixel) {
    Paint paint(skyAt(p), pixel);
    paint.fill(circle(p, {0.42, 0.5}, 0.085), hex(0xFFF6D0));
    if (p.y > horizon - 0.02)
        paint.colour = landAt(p, pixel, paint.colour);

    // The lake mirrors the land, darker and broken by ripples.
    double shore = -0.42 + 0.07 * std::sin(p.x * 3.1 + 0.5);
    if (p.y < horizon) {
        double ripple = 0.01 * std::sin(p.y * 160 + 6 * valueNoise(p.x * 6, p.y * 40, 271));
        Vec mirrored{p.x + ripple, 2 * horizon - p.y};
        Color reflection = landAt(mirrored, pixel, skyAt(mirrored));
        Color water =
            mix(reflection * hex(0x7FA8C8), hex(0x2A5D8A), smoothstep(horizon, -0.5, p.y) * 0.6);
        double sparkle = std::exp(-std::pow((p.x - 0.42) * 9, 2)) *
                         smoothstep(0.4, 0.8, valueNoise(p.x * 20, p.y * 90, 272));
        paint.colour = water + hex(0xFFF6D0) * (0.5 * sparkle);
    }

    // Meadow in front, with flowers.
    double grass = fbm(p.x * 30, p.y * 60, 281, 3);
    paint.fill(p.y - shore,
               mix(hex(0x5DAE3E), hex(0x86C95A), grass) * (0.8 + 0.3 * smoothstep(-1, shore, p.y)));
    paint.stroke(p.y - shore, 0.01, hex(0xD9C98A), 0.8);
    Random random(290);
    const Color petals[] = {hex(0xFFFFFF), hex(0xFFD23F), hex(0xFF5C8A), hex(0xB58CFF)};
    for (int i = 0; i < 90; ++i) {
        Vec c{random.range(-1, 1), random.range(-1, -0.48)};
        if (c.y > -0.42 + 0.07 * std::sin(c.x * 3.1 + 0.5) - 0.04)
            continue;
        double size = 0.012 + 0.02 * (-0.45 - c.y);
        paint.fill(circle(p, c, size), petals[i % 4]);
        paint.fill(circle(p, c, size * 0.35), hex(0xFFB000));
    }
    return paint.colour;
}

// ---- Steel: brushed metal, fine streaks along one direction ----

Color steelAt(Vec p, double) {
    double streaks = 0.5 * valueNoise(p.x * 3, p.y * 256, 311) +
                     0.3 * valueNoise(p.x * 9, p.y * 128, 312) +
                     0.2 * valueNoise(p.x * 1.5, p.y * 40, 313);
    double broad = fbm(p.x * 1.3, p.y * 1.3, 314, 3);
    double scratch = std::pow(valueNoise(p.x * 0.8, p.y * 512, 315), 12);
    double level = 0.66 + 0.22 * (streaks - 0.5) + 0.12 * (broad - 0.5) + 0.25 * scratch;
    return hex(0xE4EAF0) * level;
}

struct TextureFile {
    const char* name;
    int side;
    Shader shader;
};

const TextureFile textureFiles[] = {
    {"wood.bmp", 256, woodAt},      {"monster.bmp", 512, monsterOnFloorAt},
    {"old_man.bmp", 256, oldManAt}, {"nemo.bmp", 512, nemoAt},
    {"front.bmp", 512, frontAt},    {"steel.bmp", 512, steelAt},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
        return 2;
    }
    for (const TextureFile& texture : textureFiles) {
        std::string path = std::string(argv[1]) + "/" + texture.name;
        std::vector<unsigned char> pixels = render(texture.side, texture.shader);
        std::string error;
        if (!saveBmp24(path.c_str(), texture.side, texture.side, pixels.data(), error)) {
            std::fprintf(stderr, "make_textures: cannot write %s: %s\n", path.c_str(),
                         error.c_str());
            return 1;
        }
        std::printf("%s: %d x %d\n", path.c_str(), texture.side, texture.side);
    }
    return 0;
}

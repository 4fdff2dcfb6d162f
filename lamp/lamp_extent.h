// How far the lamp's drawing reaches from its position: the bounds a check of a
// frame's numbers builds on before anything is drawn. The pose step and the
// geometry keep within them; their tests hold them to it.
#pragma once

// Scene units: no pose lifts the lamp further (up or down) than this.
constexpr double kLargestHop = 4;

// Scene units at Height 1: no point of the lamp, nor any frame its joints pass
// through (pivots, shapes, the spot light), is further than this from the lamp's
// position raised by the hop, in any pose. The lengths of the hierarchy's
// translations and the shapes' sizes add up to less than 35. Height scales it.
constexpr double kLampReach = 40;

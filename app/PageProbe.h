#pragma once
// What the web page (and its browser test) can ask the running game: where it stands (the
// start screen, a hide phase, a result page, the game clock) and where on the canvas its buttons and cards are,
// as fractions of the canvas from its top left. Reads the live scene; changes nothing. The
// desktop has no page, and there ExposeToPage does nothing.
namespace hs {
class World;
}

namespace hs::app {

void ExposeToPage(World& world);

} // namespace hs::app

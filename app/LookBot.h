#pragma once
// The eyes of the bot that plays only by looking. At a stage's hide phase it draws the view as
// the player has it, at the window size it was made for, with every mesh in a flat colour of
// its own (an id pass of the same camera), tells from the pixels which props the picture shows
// and of which kind each one is, and chooses the card, among those on the screen, whose kind it
// sees most often. It reads neither the level's answer nor where the level put anything: what
// is hidden behind a house or under the card row is not seen. It owns an offscreen GL context
// of its own for its whole life.
#include <memory>
#include <string>

namespace hs {
class IdPass;
class Window;
class World;
}

namespace hs::app {

class LookBot {
public:
    LookBot(int width, int height);
    ~LookBot();
    LookBot(const LookBot&) = delete;
    LookBot& operator=(const LookBot&) = delete;

    // False, with one line in `error`, when no GL context could be made.
    bool Ready(std::string& error) const;
    int Width() const { return width_; }
    int Height() const { return height_; }

    // The itemIndex of the card to tap, or 0 when the picture shows no card's kind; `seen`
    // says what it saw, as "3 Trash Can, 1 Bush".
    int Choose(World& world, std::string& seen);

private:
    int width_, height_;
    std::string error_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<IdPass> pass_;
};

} // namespace hs::app

#pragma once
// The short level file a level designer writes: the setting, the route as legs between stage
// stops with the turns after them, and per stage its hide time, cards, right card and the props
// around its hiding spot. Parse reads it and lists every problem as "file:line: message".
// docs/levels.md is the reference for the format.
#include <string>
#include <vector>

namespace hs::levels {

// A prop placed near a stage's hiding spot, in the stage's own frame: metres to the right of
// the route and ahead along it, from the spot; yaw in degrees from the route's heading.
struct PlacedProp {
    std::string kind;  // a template of data/resources
    double right = 0, ahead = 0, yaw = 0, up = 0;
    bool clue = false;
    bool lookalike = false;  // of a wrong card's kind, shown in the picture on purpose
    int line = 0;
};

struct StageSpec {
    double run = 0;        // metres from the leg's start (the start, or the last stage) to the stop
    double turn = 0;       // degrees the route turns after this stage (positive: right)
    double hide = 0;       // seconds of the hide phase; 0: the level's
    std::vector<std::string> cards;  // templates in card order
    int right = 0;         // the right card, counted from 1
    std::vector<PlacedProp> props;
    std::string hint;      // shown over this stage's hide phase; a term of the language tables
    bool secondLook = false;  // the seeker, fooled, comes back for a second look
    std::vector<std::string> colours;  // per card, its colour (a colour stage); empty: none
    int coloursLine = 0;
    int line = 0;  // the stage line; the lines of its keys follow
    int cardsLine = 0, rightLine = 0, cluesLine = 0;
};

struct LevelSpec {
    std::string file;
    std::string name;
    std::string setting = "street";
    double hide = 5;
    double runnerSpeed = 4;
    double seekerRun = 5, seekerWalk = 2;
    double escape = 0;     // the last leg's length
    int escapeLine = 0, settingLine = 0;
    std::vector<StageSpec> stages;
};

// The colours a colour stage may give its cards, by name, in linear RGB.
struct ColourName {
    std::string name;
    double r, g, b;
};
const std::vector<ColourName>& Colours();
bool IsColourName(const std::string& name);
std::string ColourNames();

// False with `problems` filled when the text is not a level; `file` names it in the problems,
// and its stem is the level's name unless the file gives one.
bool Parse(const std::string& file, const std::string& text, LevelSpec& out, std::vector<std::string>& problems);

} // namespace hs::levels

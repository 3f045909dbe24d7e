#pragma once
// The wardrobe page's contents: one button per look of the wardrobe, showing its picture, its
// name and its price, or that it is worn; the player's coins; and the choice. Choosing a look
// the player owns (or one that is free) puts it on; choosing one the player can pay for buys it
// and puts it on; one too dear is refused, and `onRefused` says so. Each change is saved with
// the progress and raises `onChange`, so the runner on screen changes with it. Without a
// campaign nothing is bought. The page's scene owns it and the elements it writes to.
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/AssetRef.h"
#include "engine/data/EditorEvent.h"
#include "game/core/Wardrobe.h"

namespace hs {

class Image;
class TextLabel;

class UIWardrobe : public Component {
public:
    struct Slot {
        Ref<Image> picture;     // takes the look's picture
        Ref<Image> frame;       // worn, owned or still to buy
        Ref<TextLabel> name;    // the look's name, a term of the language tables
        Ref<TextLabel> price;   // the price while it is to buy, else empty
        Ref<TextLabel> status;  // "WORN" on the one worn, else empty; a localised label
    };

    // What the status label of the look worn says, a term of the language tables.
    static constexpr const char* kWornTerm = "WORN";

    AssetRef<Wardrobe> wardrobe;
    std::vector<Slot> slots;    // entry i shows look i
    Ref<TextLabel> coinsLabel;
    Color wornFrame{1.0f, 0.82f, 0.2f, 1.0f};
    Color ownedFrame{1.0f, 1.0f, 1.0f, 0.9f};
    Color lockedFrame{0.3f, 0.3f, 0.38f, 0.9f};
    EditorEvent onChange;
    EditorEvent onRefused;

    // Bound to look `index`'s button.
    void Choose(int index);
    // Shows the coins and every look's state again; bound to the page's opening.
    void Refresh();

    void OnStart() override;
};

} // namespace hs

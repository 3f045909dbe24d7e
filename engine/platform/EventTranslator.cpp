/*
 * Turns SDL events into the engine's key and pointer input and into flags for quitting,
 * fullscreen, resizing and resuming. Handle sorts each event: keys go through MapKey, while mouse
 * and finger positions are converted to drawable pixels with y pointing up before they are queued.
 * The conversion uses sizes copied from Display, which SetSizes must refresh after a resize. The
 * mouse and each finger keep their own pointer id, so that presses, moves and releases can be
 * matched.
 */
#include "engine/platform/EventTranslator.h"

#include "engine/core/World.h"
#include "engine/platform/Display.h"

namespace hs {

EventTranslator::EventTranslator(World& world)
    : world_(world), display_(world.System<Display>()), windowWidth_(display_.WindowWidth()),
      windowHeight_(display_.WindowHeight()), pixelWidth_(display_.PixelWidth()), pixelHeight_(display_.PixelHeight()) {
#if defined(__EMSCRIPTEN__)
    // In a browser the game is played on phones first.
    world.GetInput().SetTouchFirst(true);
#endif
}

void EventTranslator::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
    display_.SetSize(pixelWidth, pixelHeight, windowWidth, windowHeight);
    // Read back rather than copied from the arguments, because Display replaces sizes of zero or
    // less. FromWindow divides by these values and relies on them being at least 1.
    windowWidth_ = display_.WindowWidth();
    windowHeight_ = display_.WindowHeight();
    pixelWidth_ = display_.PixelWidth();
    pixelHeight_ = display_.PixelHeight();
}

// Window units grow downwards from the top, the result upwards from the bottom. With a window 480
// high and a drawable 960 high, y = 120 becomes 960 - 120 * 2 = 720.
Vec2 EventTranslator::FromWindow(float x, float y) const {
    float sx = static_cast<float>(pixelWidth_) / windowWidth_;
    float sy = static_cast<float>(pixelHeight_) / windowHeight_;
    return {x * sx, pixelHeight_ - y * sy};
}

// SDL gives finger positions as fractions of the window, so only the drawable's size matters: y =
// 0.25 at height 960 gives 720.
Vec2 EventTranslator::FromNormalised(float x, float y) const { return {x * pixelWidth_, (1 - y) * pixelHeight_}; }

void EventTranslator::SetVisible(bool visible) {
    // Must come before the display is updated, as it compares with the old state. A restore
    // followed by a show therefore counts as one resume.
    if (visible && !display_.Visible()) resumed_ = true;
    display_.SetVisible(visible);
}

// Fingers get pointer ids from 1 up, reused once lifted; the mouse is pointer 0.
int EventTranslator::FingerPointer(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    // Takes the lowest id no finger holds: with 1 and 3 in use, 1 is found taken and 2 is given
    // out. When `create` is false an unknown finger gets -1 instead.
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [f, p] : fingers_) taken = taken || p == id;
        if (!taken) break;
    }
    fingers_[finger] = id;
    return id;
}

void EventTranslator::Handle(const SDL_Event& e) {
    Input& in = world_.GetInput();
    switch (e.type) {
    case SDL_QUIT: quit_ = true; break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode k = e.key.keysym.sym;
        // The fullscreen and quit shortcuts leave before QueueKey, so the game does not see these
        // presses. Holding Alt+Enter toggles once, because repeats are ignored.
        if (down && (k == SDLK_RETURN || k == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT)) {
            if (!e.key.repeat) toggleFullscreen_ = true;
            break;
        }
        if (down && k == SDLK_q && (e.key.keysym.mod & KMOD_CTRL)) {
            quit_ = true;
            break;
        }
        // Key repeats stop here, so holding a key queues a single press.
        if (e.key.repeat) break;
        // Escape is not swallowed: it sets the flag and is still queued as a key.
        if (down && k == SDLK_ESCAPE) leaveFullscreen_ = true;
        if (Key key = MapKey(k); key != Key::Unknown) in.QueueKey(key, down);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // SDL also makes mouse events out of touches. The finger cases already handle those, so
        // taking both would press twice.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down == mouseDown_) break;  // a release without a press (focus click) or a double press
        mouseDown_ = down;
        in.QueuePointer({down ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                         FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), 0});
        break;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        in.QueuePointer({PointerEvent::Kind::Move, FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)), 0});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        // The reverse case: touches that SDL makes out of the mouse are dropped.
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
        Vec2 p = FromNormalised(e.tfinger.x, e.tfinger.y);
        if (e.type == SDL_FINGERDOWN) {
            in.QueuePointer({PointerEvent::Kind::Down, p, FingerPointer(e.tfinger.fingerId, true)});
        } else if (int id = FingerPointer(e.tfinger.fingerId, false); id >= 0) {
            in.QueuePointer({e.type == SDL_FINGERUP ? PointerEvent::Kind::Up : PointerEvent::Kind::Move, p, id});
            // Frees the id for the next finger.
            if (e.type == SDL_FINGERUP) fingers_.erase(e.tfinger.fingerId);
        }
        break;
    }
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: SetVisible(false); break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: SetVisible(true); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        // Only a flag: positions keep using the old sizes until SetSizes is called.
        case SDL_WINDOWEVENT_RESIZED: resized_ = true; break;
        default: break;
        }
        break;
    default: break;
    }
}

// Keys not listed become Unknown, which Handle does not queue.
Key EventTranslator::MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) {
        static const Key letters[] = {Key::A, Key::B, Key::C, Key::D, Key::E, Key::F, Key::G, Key::H, Key::I,
                                      Key::J, Key::K, Key::L, Key::M, Key::N, Key::O, Key::P, Key::Q, Key::R,
                                      Key::S, Key::T, Key::U, Key::V, Key::W, Key::X, Key::Y, Key::Z};
        // SDL's letter codes are consecutive, so SDLK_c gives index 2, Key::C. The table must stay
        // in alphabetical order.
        return letters[k - SDLK_a];
    }
    // Relies on the digits following Num0 in order in Key: SDLK_7 becomes Num0 + 7.
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (k - SDLK_0));
    switch (k) {
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: case SDLK_KP_ENTER: return Key::Return;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_TAB: return Key::Tab;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_UP: return Key::Up;
    case SDLK_DOWN: return Key::Down;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LALT: return Key::LeftAlt;
    case SDLK_RALT: return Key::RightAlt;
    case SDLK_LCTRL: return Key::LeftCtrl;
    case SDLK_RCTRL: return Key::RightCtrl;
    case SDLK_F1: return Key::F1;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    default: return Key::Unknown;
    }
}

} // namespace hs

#include "engine/data/ExternalTimeDelegate.h"

#include "engine/data/Reflect.h"

namespace hs {

float ExternalTimeDelegate::operator()() const {
    if (plain_) return plain_();
    if (Component* t = target_.Get(); t && call_) return call_(*t);
    return 0.0f;
}

} // namespace hs

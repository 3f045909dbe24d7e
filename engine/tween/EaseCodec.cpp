/*
 * Reads and writes an easing as its name. Only an exact match is accepted; a second, case-blind
 * pass serves just to word the error.
 */
#include "engine/tween/EaseCodec.h"

#include <cctype>
#include <string>

namespace hs {

namespace {

// Compares bytes, so only single-byte letters fold. The casts keep tolower from getting a negative
// value, for which it is undefined.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// `out` is written only on success, so a refused name leaves the field's earlier value in place.
bool FieldCodec<Ease>::Read(const Json& j, Ease& out, ReadContext& ctx) {
    if (!j.is_string()) {
        ctx.Fail("expected an easing name such as \"OutCubic\", got " + std::string(j.type_name()));
        return false;
    }
    const std::string& name = j.get_ref<const std::string&>();
    if (auto e = EaseFromName(name)) {
        out = *e;
        return true;
    }
    // "outcubic" matches "OutCubic" here and still fails, but with the right spelling in the
    // message.
    for (int i = 0; i < kEaseCount; ++i) {
        std::string_view candidate = EaseName(static_cast<Ease>(i));
        if (SameIgnoringCase(candidate, name)) {
            ctx.Fail("unknown easing \"" + name + "\" (did you mean \"" + std::string(candidate) + "\"?)");
            return false;
        }
    }
    ctx.Fail("unknown easing \"" + name + "\" (expected a name such as \"Linear\", \"OutCubic\" or \"InOutSine\")");
    return false;
}

Json FieldCodec<Ease>::Write(const Ease& v, WriteContext&) { return JsonText(std::string(EaseName(v))); }

} // namespace hs

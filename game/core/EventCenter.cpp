#include "game/core/EventCenter.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace hs {

namespace {

// Handler to loop; made on first use and never destroyed, so that lists rebuilt while the
// program shuts down still find their loops.
std::unordered_map<void (*)(), CallBackLoop>& Loops() {
    static auto* loops = new std::unordered_map<void (*)(), CallBackLoop>;
    return *loops;
}

// Room every list starts with: the events of a level have a handful of listeners each, so a
// spare list fits whichever event needs one next.
constexpr size_t kListRoom = 8;

std::string NameOf(EventDefine e) {
    if (const char* n = EventDefineName(e)) return n;
    return std::to_string(static_cast<int32_t>(e));
}

} // namespace

EventCenter::Slot* EventCenter::FindOther(EventDefine eventType) {
    auto& other = Table().other;
    auto it = other.find(static_cast<int32_t>(eventType));
    return it == other.end() ? nullptr : &it->second;
}

EventCenter::Slot& EventCenter::OnListenerAdding(EventDefine eventType, const CallBackKind& kind,
                                                 const CallBackEntry&) {
    Slot* slot = Find(eventType);
    // Indexing the map creates the slot, so a code outside the enum's range gets one with its
    // first listener.
    if (!slot) slot = &Table().other[static_cast<int32_t>(eventType)];
    if (!slot->present) slot->present = true;
    // Kinds are compared by address. A slot without a list accepts any kind, so the first listener
    // fixes it until the list is gone.
    if (slot->value && slot->value->kind != &kind) {
        throw std::runtime_error("尝试为事件" + NameOf(eventType) + "添加不同类型的委托，当前事件所对应的委托是" +
                                 slot->value->kind->Name() + "，要添加的委托类型为" + kind.Name());
    }
    return *slot;
}

EventCenter::Slot& EventCenter::OnListenerRemoving(EventDefine eventType, const CallBackKind& kind,
                                                   const CallBackEntry&) {
    Slot* slot = Find(eventType);
    if (!slot || !slot->present) throw std::runtime_error("移除监听错误：没有事件码" + NameOf(eventType));
    if (!slot->value) throw std::runtime_error("移除监听错误：事件" + NameOf(eventType) + "没有对应的委托");
    if (slot->value->kind != &kind) {
        throw std::runtime_error("移除监听错误：尝试为事件" + NameOf(eventType) + "移除不同类型的委托，当前委托类型为" +
                                 slot->value->kind->Name() + "，要移除的委托类型为" + kind.Name());
    }
    return *slot;
}

void EventCenter::OnListenerRemoved(EventDefine eventType) {
    Slot* slot = Find(eventType);
    // An event keeps its entry while a list remains. Afterwards a code outside the enum's range
    // leaves the map altogether, which invalidates pointers to its slot; an enum event only loses
    // its flag.
    if (!slot || slot->value) return;
    slot->present = false;
    auto v = static_cast<int32_t>(eventType);
    if (v < 0 || v >= kEventDefineCount) Table().other.erase(v);
}

void EventCenter::ThrowBroadcastError(EventDefine eventType) {
    throw std::runtime_error("广播事件错误：事件" + NameOf(eventType) + "对应委托具有不同的类型");
}

EventCenter::List* EventCenter::Combine(List* value, const CallBackKind& kind, const CallBackEntry& callBack) {
    // An empty listener adds nothing: no value combined with nothing stays no value.
    if (!callBack.handler) {
        // Store releases the old list even when it gets the same one back, so handing it back
        // takes an extra reference.
        if (value) ++value->refs;
        return value;
    }
    List* list = NewList(kind, (value ? value->entries.size() : 0) + 1);
    if (value) list->entries = value->entries;
    list->entries.push_back(callBack);
    MakeRuns(*list);
    return list;
}

EventCenter::List* EventCenter::Remove(List* value, const CallBackEntry& callBack) {
    auto& e = value->entries;
    // Searches from the back, so of equal listeners the one added last goes: removing A from A, B,
    // A leaves A, B.
    for (size_t i = e.size(); i-- > 0;) {
        if (e[i] != callBack) continue;
        // Null stands for no listeners; an empty list is never built here.
        if (e.size() == 1) return nullptr;
        List* list = NewList(*value->kind, e.size() - 1);
        list->entries.insert(list->entries.end(), e.begin(), e.begin() + static_cast<std::ptrdiff_t>(i));
        list->entries.insert(list->entries.end(), e.begin() + static_cast<std::ptrdiff_t>(i) + 1, e.end());
        MakeRuns(*list);
        return list;
    }
    // Nothing matched: the same list goes back with an extra reference, as in Combine.
    ++value->refs;
    return value;
}

void EventCenter::MakeRuns(List& list) {
    list.targets.clear();
    list.runs.clear();
    const auto& e = list.entries;
    for (const CallBackEntry& entry : e) list.targets.push_back(entry.target);
    for (size_t i = 0; i < e.size();) {
        size_t j = i + 1;
        while (j < e.size() && e[j].handler == e[i].handler) ++j;
        auto first = static_cast<uint32_t>(i), count = static_cast<uint32_t>(j - i);
        // A loop pays for itself only over two targets or more: one listener alone is called
        // straight, as part of the plain run around it.
        CallBackLoop loop = count >= 2 ? FindCallBackLoop(e[i].handler) : nullptr;
        if (loop) list.runs.push_back({loop, first, count});
        else if (!list.runs.empty() && !list.runs.back().loop) list.runs.back().count += count;
        else list.runs.push_back({nullptr, first, count});
        i = j;
    }
}

// Lists out of use, made on first use and never destroyed, like the loops.
std::vector<EventCenter::List*>& EventCenter::Spares() {
    // A few made up front, so the first list an event gets during play need not be built.
    static auto* spares = [] {
        auto* v = new std::vector<List*>;
        v->reserve(64);
        for (int i = 0; i < 4; ++i) {
            auto* l = new List{nullptr, {}};
            l->entries.reserve(kListRoom);
            l->targets.reserve(kListRoom);
            l->runs.reserve(kListRoom);
            v->push_back(l);
        }
        return v;
    }();
    return *spares;
}

EventCenter::List* EventCenter::NewList(const CallBackKind& kind, size_t size) {
    auto& spares = Spares();
    // The tightest spare with the room, else the roomiest, which then grows.
    List* list = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < spares.size(); ++i) {
        size_t room = spares[i]->entries.capacity(), best = list ? list->entries.capacity() : 0;
        // While the best is too small, a roomier one wins; once it fits, only a smaller one that
        // still fits does. For size 10 and rooms 8, 32, 16 the choice goes 8, 32, 16.
        bool better = !list || (best < size ? room > best : room >= size && room < best);
        if (better) list = spares[i], at = i;
    }
    if (list) {
        // The order of spares carries no meaning, so the last one fills the gap and nothing else
        // shifts.
        spares[at] = spares.back();
        spares.pop_back();
        list->kind = &kind;
        list->refs = 1;
    } else {
        list = new List{&kind, {}};
    }
    size_t room = list->entries.capacity();
    if (room < size || room < kListRoom) {
        // Doubling leaves room for later growth: size 9 with room 8 reserves 16.
        room = std::max({size, 2 * room, kListRoom});
        list->entries.reserve(room);
    }
    // Neither targets nor runs can outnumber the entries, so with the same room MakeRuns does not
    // allocate.
    list->targets.reserve(room);
    list->runs.reserve(room);
    return list;
}

void EventCenter::Retire(List* list) {
    // Clearing keeps the capacity, which is what makes a spare worth reusing.
    list->entries.clear();
    list->targets.clear();
    list->runs.clear();
    Spares().push_back(list);
}

void EventCenter::Store(Slot& slot, List* value) {
    List* old = slot.value;
    // The slot points at the new list before the old one is released, so it never holds a released
    // list.
    slot.value = value;
    if (old) Release(old);
}

// try_emplace: a handler registered again builds no node.
void RegisterCallBackLoop(void (*handler)(), CallBackLoop loop) { Loops().try_emplace(handler, loop); }

CallBackLoop FindCallBackLoop(void (*handler)()) {
    auto& loops = Loops();
    auto it = loops.find(handler);
    return it == loops.end() ? nullptr : it->second;
}

bool EventCenter::HasEntry(EventDefine eventType) {
    Slot* s = Find(eventType);
    // Can be true while ListenerCount is 0, since OnListenerAdding sets the flag before there is a
    // list.
    return s && s->present;
}

size_t EventCenter::ListenerCount(EventDefine eventType) {
    Slot* s = Find(eventType);
    return s && s->present && s->value ? s->value->entries.size() : 0;
}

size_t EventCenter::TotalListenerCount() {
    size_t n = 0;
    // Enum events and codes outside the range are stored apart, so both are summed; a listener
    // added twice counts twice.
    for (const Slot& s : known_)
        if (s.value) n += s.value->entries.size();
    for (const auto& [k, s] : Table().other)
        if (s.value) n += s.value->entries.size();
    return n;
}

} // namespace hs

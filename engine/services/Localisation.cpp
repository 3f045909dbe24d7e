/*
 * Finds translated terms and number signs for the world's language. Queries about the current
 * language go through Current to TableFor, which tries the full code, its base language and
 * English in turn, and Load reads each table from disk at most once. A failed load is cached as
 * null, so repeated lookups cost no file access and log nothing twice. The environment is
 * consulted only when the world names no language. Upper-casing stands apart and uses none of the
 * tables.
 */
#include "engine/services/Localisation.h"

#include <locale.h>
#include <wctype.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/core/World.h"
#include "engine/data/DataLimits.h"

namespace hs {

namespace {

// Gives "pt-BR" and "pt_BR" the same code, "pt_br". Table files must be named in this form, and
// TableFor relies on the underscore to find the base language.
std::string Normalise(std::string code) {
    for (char& c : code) {
        if (c == '-') c = '_';
        else c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return code;
}

// "de_DE.UTF-8" gives "de_de", and "fr_CA:en" gives "fr_ca", as only the first entry of a list
// counts. Unset, empty, "C" and "POSIX" all give an empty code, which sends the caller on to the
// next variable.
std::string FromEnvironmentValue(const char* value) {
    if (!value || !*value) return {};
    std::string v = value;
    v = v.substr(0, v.find(':'));  // LANGUAGE lists several
    v = v.substr(0, v.find_first_of(".@"));
    if (v == "C" || v == "POSIX") return {};
    return Normalise(v);
}

} // namespace

struct Localisation::Table {
    std::map<std::string, std::string> terms;
    std::string decimalSeparator = ".";
    std::string minusSign = "-";
};

Localisation::Localisation(World& world)
    : WorldSystem(world), dataDir_(world.Settings().dataDir), language_(Normalise(world.Settings().language)) {}

Localisation::~Localisation() = default;

Localisation& Localisation::Of(World& world) { return world.System<Localisation>(); }

const Localisation::Table* Localisation::Load(const std::string& code) {
    if (auto it = tables_.find(code); it != tables_.end()) return it->second.get();
    // The null entry is made before any check, so every early return below leaves it behind and
    // the next call ends at the lookup above. The reference stays valid because map insertions do
    // not move elements.
    auto& slot = tables_[code];
    // A code is a name, never a path.
    if (code.empty() || code.find_first_of("/\\.") != std::string::npos) return nullptr;
    std::string path = dataDir_ + "/localisation/" + code + ".json";
    std::string text, error;
    if (LeadsOutOf(dataDir_, path)) {
        Log::Warning(path, ": /: ", kLeadsOutMessage);
        broken_[code] = true;
        return nullptr;
    }
    if (!ReadDataFile(path, limits::kJsonFileBytes, text, error)) {
        // A missing table falls back quietly; one that is there but unusable is said.
        if (error != "no such file") {
            Log::Warning(path, ": /: ", error);
            broken_[code] = true;
        }
        return nullptr;
    }
    nlohmann::json j;
    std::vector<std::string> problems;
    if (!ParseJsonText(path, text, j, problems)) {
        Log::Warning(problems.front());
        broken_[code] = true;
        return nullptr;
    }
    auto table = std::make_unique<Table>();
    // Returns null so that each check can log, mark the code as broken and leave in one statement.
    // The half-filled table is freed on the way out.
    auto fail = [&](const std::string& field, const char* what) {
        Log::Warning(ProblemLine(path + ": " + field + ": " + what));
        broken_[code] = true;
        return nullptr;
    };
    if (!j.is_object()) return fail("/", "expected an object");
    for (const char* key : {"decimalSeparator", "minusSign"}) {
        if (!j.contains(key)) continue;
        if (!j[key].is_string() || j[key].get_ref<const std::string&>().empty())
            return fail(std::string("/") + key, "expected a non-empty text");
        (std::string(key) == "minusSign" ? table->minusSign : table->decimalSeparator) = j[key].get<std::string>();
    }
    if (!j.contains("terms") || !j["terms"].is_object()) return fail("/terms", "expected an object of terms");
    for (auto& [term, text] : j["terms"].items()) {
        if (!text.is_string()) return fail("/terms/" + EchoText(term), "expected a text");
        table->terms[term] = text.get<std::string>();
    }
    // Stored only after every term has passed, so one bad term rejects the whole table.
    slot = std::move(table);
    return slot.get();
}

// For "pt_br" the candidates are "pt_br", "pt" and "en". A code without an underscore yields
// itself twice, and the second try is just a cache hit. Returns null, leaving usedCode untouched,
// when not even English loads.
const Localisation::Table* Localisation::TableFor(const std::string& code, std::string* usedCode) {
    std::string candidates[] = {code, code.substr(0, code.find('_')), "en"};
    for (const std::string& c : candidates) {
        if (const Table* t = Load(c)) {
            if (usedCode) *usedCode = c;
            // A broken table was reported already; a missing one is reported here, once.
            bool reported = broken_.count(code) || broken_.count(candidates[1]) || warnedMissing_[code];
            if (c == "en" && !code.empty() && code != "en" && !reported) {
                warnedMissing_[code] = true;
                Log::Warning("localisation: no table for language '", code, "' in ", dataDir_,
                             "/localisation; using English");
            }
            return t;
        }
    }
    return nullptr;
}

// With no language set, the environment is read again on every call, so a change to it takes
// effect at the next lookup.
const Localisation::Table* Localisation::Current(std::string* code) {
    return TableFor(language_.empty() ? LanguageFromEnvironment() : language_, code);
}

std::string Localisation::LanguageFromEnvironment() {
    for (const char* var : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::string code = FromEnvironmentValue(std::getenv(var));
        if (!code.empty()) return code;
    }
    return {};
}

std::string Localisation::CurrentLanguage() {
    // Stays "en" if no table loads at all, since TableFor writes the code only on success.
    std::string code = "en";
    Current(&code);
    return code;
}

// A term missing from a regional table is looked up in English next, not in the base language:
// "pt_br" does not borrow from "pt".
std::string Localisation::Translate(const std::string& term) {
    if (const Table* t = Current()) {
        if (auto it = t->terms.find(term); it != t->terms.end()) return it->second;
    }
    if (const Table* en = Load("en")) {
        if (auto it = en->terms.find(term); it != en->terms.end()) return it->second;
    }
    return term;
}

// Searches the same two tables as Translate, so false means Translate would hand back the term
// itself.
bool Localisation::Knows(const std::string& term) {
    const Table* t = Current();
    const Table* en = Load("en");
    return (t && t->terms.count(term)) || (en && en->terms.count(term));
}

std::string Localisation::DecimalSeparator() {
    const Table* t = Current();
    return t ? t->decimalSeparator : ".";
}

std::string Localisation::MinusSign() {
    const Table* t = Current();
    return t ? t->minusSign : "-";
}

std::string Localisation::ToUpper(const std::string& text) {
    // The C library knows Unicode case mapping through a UTF-8 locale of its own, independent
    // of the process's global locale.
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Decoding moves i forward, so the start is saved for copying an undecodable byte
        // unchanged.
        size_t at = i;
        char32_t cp = 0;
        if (!DecodeUtf8(text, i, cp)) {  // not UTF-8: keep the byte
            out += text[at];
            continue;
        }
        char32_t up = cp;
        if (cp < 0x80) up = static_cast<char32_t>(std::toupper(static_cast<int>(cp)));
        else if (utf8) up = static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), utf8));
        // Re-encodes by the size of the result, which may take a different number of bytes than
        // the input. For example U+00C9 becomes 0xC3 0x89: the upper bits give 3, the lower six
        // give 9. Mapping is one code point to one, so "ß" does not grow into "SS".
        if (up < 0x80) {
            out += static_cast<char>(up);
        } else if (up < 0x800) {
            out += static_cast<char>(0xC0 | (up >> 6));
            out += static_cast<char>(0x80 | (up & 0x3F));
        } else if (up < 0x10000) {
            out += static_cast<char>(0xE0 | (up >> 12));
            out += static_cast<char>(0x80 | ((up >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (up & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (up >> 18));
            out += static_cast<char>(0x80 | ((up >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((up >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (up & 0x3F));
        }
    }
    return out;
}

} // namespace hs

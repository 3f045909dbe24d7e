#pragma once
// Localisation stand-in, one per world: a term table per language, read from
// <data>/localisation/<lang>.json ({"decimalSeparator": ",", "minusSign": "-", "terms": {...}})
// under the world's data folder. The language is the world's setting (the app passes --lang)
// or, when none is set, the one the environment names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG);
// without a table for it, English. Tables load on first use and stay for the world's life; a
// broken table is logged once and the lookup falls back to English, then to the term itself.
#include <map>
#include <memory>
#include <string>

#include "engine/core/WorldSystem.h"

namespace hs {

class Localisation final : public WorldSystem {
public:
    explicit Localisation(World& world);
    ~Localisation() override;
    static Localisation& Of(World& world);
    FrameStage Stage() const override { return FrameStage::Sequences; }

    // The code of the table in use: the asked or environment language if it has a table, else "en".
    std::string CurrentLanguage();
    // The first language the environment names, as a lower-case code, or empty.
    static std::string LanguageFromEnvironment();

    // The term in the current language, else in English, else the term itself.
    std::string Translate(const std::string& term);
    bool Knows(const std::string& term);
    // Number formatting of the current language.
    std::string DecimalSeparator();
    std::string MinusSign();

    // Upper-cases UTF-8 text, beyond ASCII too ("é" → "É").
    static std::string ToUpper(const std::string& text);

private:
    struct Table;
    const Table* Load(const std::string& code);
    // The table for a code, its base language's (pt_br → pt) or English's.
    const Table* TableFor(const std::string& code, std::string* usedCode = nullptr);
    const Table* Current(std::string* code = nullptr);

    std::string dataDir_;
    std::string language_;  // as asked, normalised; empty = environment
    // Loaded tables by code; null when the file is missing or broken (so it is tried once).
    std::map<std::string, std::unique_ptr<Table>> tables_;
    std::map<std::string, bool> warnedMissing_;
    std::map<std::string, bool> broken_;  // tables whose problems were logged already
};

} // namespace hs

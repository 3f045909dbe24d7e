#pragma once
// Localisation stand-in: a term table per language, read from
// <data>/localisation/<lang>.json ({"decimalSeparator": ",", "minusSign": "-", "terms": {...}}).
// The current language is the one set (the app passes --lang) or, when none is set, the one the
// environment names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG); without a table for it, English.
// Tables load on first use and stay for the process; a broken table is logged once and the
// lookup falls back to English, then to the term itself.
#include <string>

namespace hs {

class Localisation {
public:
    Localisation() = delete;

    // The data folder the tables live under ("data" unless set).
    static void SetDataDirectory(std::string dir);
    // A language code ("fr", "pt_BR"); empty means "ask the environment".
    static void SetLanguage(std::string code);
    // The code of the table in use: the set or environment language if it has a table, else "en".
    static std::string CurrentLanguage();
    // The first language the environment names, as a lower-case code, or empty.
    static std::string LanguageFromEnvironment();

    // The term in the current language, else in English, else the term itself.
    static std::string Translate(const std::string& term);
    static bool Knows(const std::string& term);
    // Number formatting of the current language.
    static std::string DecimalSeparator();
    static std::string MinusSign();

    // Upper-cases UTF-8 text, beyond ASCII too ("é" → "É").
    static std::string ToUpper(const std::string& text);
};

} // namespace hs

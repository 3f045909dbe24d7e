#pragma once
// The rules of a language table (data/localisation/<lang>.json) for `--check`: its own shape
// (a decimal separator, a minus sign and a table of terms, each a text) and its completeness:
// a term for every card kind, heading and label the levels of its data folder show, and for
// the level tip. A table without one shows English in its place, which only a check can tell.
#include <string>
#include <vector>

namespace hs::app {

// A file under a folder named "localisation" is a language table.
bool IsLanguageTable(const std::string& path);

// Appends "file: /json/pointer: message" lines, naming the language and the phrase.
void CheckLanguageTable(const std::string& path, const std::string& dataDir, std::vector<std::string>& problems);

} // namespace hs::app

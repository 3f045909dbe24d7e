#pragma once
// `--check FILE...`: validates scene, template and asset files with the loader's own checks.
#include <iosfwd>
#include <string>
#include <vector>

namespace hs::app {

// 0 when every file is valid; 2 after writing every problem to `out`, one line each, as
// "file: /json/pointer: message". Warnings (files that load but will not behave as meant) come
// first, as "warning: file: /json/pointer: message", and leave the status alone. References to
// assets and templates resolve in `dataDir`.
int RunCheck(const std::vector<std::string>& files, const std::string& dataDir, std::ostream& out);
// Writes the problems to stderr.
int RunCheck(const std::vector<std::string>& files, const std::string& dataDir);

} // namespace hs::app

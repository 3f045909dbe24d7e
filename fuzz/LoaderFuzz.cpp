// Feeds arbitrary bytes to the data loader's checks, as a scene, a template or an asset file of
// the shipped data folder would be read, so that references to the shipped resources and
// assets resolve and their readers run too. Any crash, hang, leak or undefined behaviour the
// sanitizers see is a fault; problems listed are the expected outcome.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/DataLoader.h"
#include "engine/render/Model.h"

#ifndef HS_FUZZ_DATA_DIR
#error "HS_FUZZ_DATA_DIR names the data folder the inputs are read against"
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One loader per input: nothing an input loads is cached for the next.
    hs::DataLoader loader(HS_FUZZ_DATA_DIR);
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    loader.CheckText("scenes/fuzz.json", text, problems);
    // Checked problems are always single, bounded lines.
    for (const std::string& p : problems)
        if (p.find('\n') != std::string::npos || p.size() > 2 * hs::limits::kProblemLineBytes) __builtin_trap();
    // The same bytes as a glTF model beside the shipped ones (seeded by fuzz/seeds/model-*).
    hs::Model model;
    std::string error;
    if (!model.LoadBytes(text, HS_FUZZ_DATA_DIR "/assets/models", error) && (error.empty() || error.find('\n') != std::string::npos))
        __builtin_trap();
    return 0;
}

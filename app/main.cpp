#include <iostream>
#include <string>
#include <vector>

#include "app/Check.h"
#include "app/Options.h"
#include "app/Paths.h"
#include "app/RunEnd.h"
#include "app/Session.h"
#include "app/Verify.h"

int main(int argc, char** argv) {
    using namespace hs::app;
    std::vector<std::string> args(argv + 1, argv + argc);
    ParseResult parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "hideseek: " << parsed.error << "\n";
        return 2;
    }
    const Options& o = parsed.options;
    if (o.help) {
        std::cout << UsageText();
        return 0;
    }
    if (o.version) {
        std::cout << "hideseek " << HS_VERSION << "\n";
        return 0;
    }
    std::string dataError;
    auto dataDir = FindDataDir(o.dataDir, dataError);
    if (o.checkMode) {
        if (dataDir.empty() && !o.dataDir.empty()) {
            std::cerr << "hideseek: " << dataError << "\n";
            return 2;
        }
        return RunCheck(o.check, dataDir.string());
    }
    CatchStopSignals();
    if (o.verifyMode) {
        if (dataDir.empty()) {
            std::cerr << "hideseek: " << dataError << "\n";
            return 2;
        }
        return RunVerify(o.verify, dataDir.string(), std::cout, std::cerr);
    }
    return RunGame(o);
}

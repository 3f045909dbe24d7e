#include <iostream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Session.h"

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
    // Every mode, a check and the verify runs too, is one session made from the options.
    int status = 0;
    auto session = Session::Make(o, std::cout, std::cerr, status);
    if (!session) return status;
    return session->Run();
}

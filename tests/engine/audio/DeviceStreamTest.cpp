#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/DeviceStream.h"

namespace hs {
namespace {

namespace fs = std::filesystem;

// The machine has no sound card, so the test plays through OpenAL's own file-writing output
// instead: it must be chosen before the library starts, so the test runs itself again with
// that output set up, and reads what "the card" played.
TEST(DeviceStream, WhatIsQueuedIsPlayedOnTheDevice) {
    const char* child = std::getenv("HS_DEVICE_STREAM_OUT");
    if (child) {
        std::unique_ptr<DeviceStream> s = DeviceStream::Open(48000);
        ASSERT_TRUE(s);
        // 0.8 s of a steady tone in frames of 1/60 s, kept a few frames ahead of the card as a
        // game does, however the test is scheduled.
        std::vector<float> block(800 * 2);
        for (int f = 0; f < 48;) {
            if (s->Queued() >= 8) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                s->Queue(block.data(), 0);
                continue;
            }
            for (size_t i = 0; i < 800; ++i) {
                float v = 0.5f * std::sin(static_cast<float>(f * 800 + static_cast<int>(i)) * 2 * 3.14159265f * 440 / 48000);
                block[i * 2] = block[i * 2 + 1] = v;
            }
            s->Queue(block.data(), 800);
            ++f;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return;
    }
    const fs::path dir = fs::path(HS_TEST_BINARY_DIR) / "device-stream";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path conf = dir / "alsoft.conf", out = dir / "card.wav";
    { std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << out.string() << "\n"; }
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string command = "ALSOFT_CONF='" + conf.string() + "' ALSOFT_DRIVERS=wave HS_DEVICE_STREAM_OUT=1 '" + self +
                          "' --gtest_filter=DeviceStream.WhatIsQueuedIsPlayedOnTheDevice > '" + (dir / "child.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << std::ifstream(dir / "child.txt").rdbuf();

    SF_INFO info{};
    SNDFILE* f = sf_open(out.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
    std::vector<float> s(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(f, s.data(), info.frames);
    sf_close(f);
    ASSERT_GT(info.frames, info.samplerate / 2);
    // The tone reaches the card at its level (a sine of 0.5 has an RMS of 0.35).
    double sum = 0;
    size_t n = 0;
    for (size_t i = static_cast<size_t>(info.samplerate / 5) * static_cast<size_t>(info.channels);
         i < static_cast<size_t>(info.samplerate / 2) * static_cast<size_t>(info.channels); ++i, ++n)
        sum += static_cast<double>(s[i]) * s[i];
    EXPECT_NEAR(std::sqrt(sum / static_cast<double>(n)), 0.35, 0.05);
}

} // namespace
} // namespace hs

#pragma once
// A private X server (Xvfb) for one test's life, so window tests run where there is no
// display. Xvfb picks a free display number itself, so tests running side by side never meet.
#include <gtest/gtest.h>

#include <string>

#include <sys/types.h>

namespace hs::test {

class PrivateXServer {
public:
    explicit PrivateXServer(const std::string& screen = "800x1000x24");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    // False when Xvfb is missing or did not come up.
    bool Running() const { return pid_ > 0; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return display_; }

    // Points the video layer at this server (DISPLAY set, the offscreen driver dropped, video
    // restarted); the destructor puts the test program back on the offscreen driver.
    void UseForVideo();

private:
    pid_t pid_ = -1;
    std::string display_;
    bool inUse_ = false;
};

// A test whose window goes to a private X server; skipped where none can be started.
class XServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!x.Running()) GTEST_SKIP() << "no X server could be started (Xvfb missing)";
        x.UseForVideo();
    }
    PrivateXServer x;
};

} // namespace hs::test

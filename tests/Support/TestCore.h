// zvtest::TestCore: a Core for tests of every later part, with a tick count, elapsed time and
// surface size the test sets. Constructing one builds the services hub (with its managers)
// and hands it this core, as the platform core does; destroying it deletes the hub, so each
// test starts from a fresh one: keep one test core at a time. Header-only; needs
// zivuvuri_core. No window, no renderer.
#pragma once

#include "input/ZvCoreInput.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"

namespace zvtest {

class TestCore : public Zivuvuri::Core {
public:
    // The tick count starts far from 0, as a real machine's does.
    explicit TestCore(int xRes = 640, int yRes = 480, unsigned int startTicks = 10000000u)
        : Core(xRes, yRes, false, false, 0, 0, 60), ticks(startTicks) {}

    // The clock: getTicks() returns exactly what was set (wraps like the real 32-bit count).
    void setTicks(unsigned int t) { ticks = t; }
    void advanceTicks(unsigned int ms) { ticks += ms; }
    // The last frame's time as getElapsed() reports it, in ms (the frame clock caps it at 1000).
    void setElapsedMs(unsigned int ms) { elapsed = ms; }
    void setSurfaceSize(int width, int height) {
        xRes = width;
        yRes = height;
    }
    bool isRunning() const { return running; }
    int getRefreshInterval() const { return refreshInterval; }

    // A frame does nothing but report whether the core still runs.
    bool Update() override { return running; }
    void setCursor(int) override {}
    // Runs the object at once, on the calling thread.
    void createThread(Zivuvuri::Threaded* target) override {
        if (target) target->runThread();
    }
    // Single-threaded tests: mutexes exist but need no locking.
    void lockMutex(Zivuvuri::CoreMutex*) override {}
    void unlockMutex(Zivuvuri::CoreMutex*) override {}
    Zivuvuri::CoreMutex* createMutex() override { return new Zivuvuri::CoreMutex(); }
    void copyStringToClipboard(const Zivuvuri::String&) override {}
    Zivuvuri::String getClipboardString() override { return Zivuvuri::String(); }
    std::vector<Zivuvuri::Rectangle> getVideoModes() override { return videoModes; }
    void createFolder(const Zivuvuri::String&) override {}
    void copyDiskItem(const Zivuvuri::String&, const Zivuvuri::String&) override {}
    void moveDiskItem(const Zivuvuri::String&, const Zivuvuri::String&) override {}
    void removeDiskItem(const Zivuvuri::String&) override {}
    Zivuvuri::String openFolderPicker() override { return Zivuvuri::String(); }
    std::vector<Zivuvuri::String> openFilePicker(std::vector<Zivuvuri::CoreFileExtension>,
                                                 bool) override {
        return {};
    }
    // Records the request; the surface takes the new size.
    void setVideoMode(int x, int y, bool full, bool, int, int) override {
        ++videoModeCalls;
        xRes = x;
        yRes = y;
        fullScreen = full;
    }
    void resizeTo(int, int) override {}
    unsigned int getTicks() override { return ticks; }
    // Records the request and moves the clock on by it, as a real sleep would.
    void platformSleep(int milliseconds) override {
        sleeps.push_back(milliseconds);
        ticks += static_cast<unsigned int>(milliseconds);
    }

    // Modes getVideoModes() offers (none unless a test adds some), and setVideoMode's calls.
    std::vector<Zivuvuri::Rectangle> videoModes;
    int videoModeCalls = 0;
    // platformSleep's requests, oldest first.
    std::vector<int> sleeps;

private:
    unsigned int ticks;
};

} // namespace zvtest

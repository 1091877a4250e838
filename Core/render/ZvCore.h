// Core: the portable, abstract platform core, and the small records its operations use
// (CoreMutex, Threaded, CoreFileExtension). A core owns its CoreInput; it borrows the services
// hub it registers with and the renderer its platform subclass makes. It never talks to the
// operating system itself: every platform operation is a virtual of the subclass.
#pragma once

#include "foundation/ZvEventDispatcher.h"
#include "foundation/ZvGlobals.h"
#include "foundation/ZvRectangle.h"
#include "foundation/ZvString.h"

#include <vector>

namespace Zivuvuri {

class CoreInput;
class CoreServices;
class Renderer;

// One platform mutex. `handle` is the platform's handle, held for the mutex's whole life
// (owned by whoever made the CoreMutex; the engine's own mutexes are never freed).
class CoreMutex {
public:
    virtual ~CoreMutex() = default;
    void* handle = nullptr;
};

// An object Core::createThread runs: the new thread calls runThread once.
class Threaded {
public:
    virtual ~Threaded() = default;
    virtual void runThread() {}
};

// A file-type filter of the file picker: extension without the dot, and what to call it.
class CoreFileExtension {
public:
    CoreFileExtension() = default;
    CoreFileExtension(const String& description, const String& extension)
        : extension(extension), description(description) {}
    String extension;
    String description;
};

class Core : public EventDispatcher {
public:
    // Creates the CoreInput and hands this core to the services hub (CoreServices::setCore),
    // creating the hub on first use. With fullScreen set and a size of 0 by 0 the surface takes
    // the desktop's size. frameRate must be above 0 (a rate of 0 or less is logged and leaves
    // no frame share). vSync and anisotropyLevel are accepted and not used.
    Core(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel, int anisotropyLevel,
         int frameRate);
    // Writes "Shutting down core" to standard output, deletes the input, the services hub (if
    // the platform subclass has not taken it down already) and the renderer.
    ~Core() override;

    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // ---- Platform operations --------------------------------------------------------------
    // One frame; false once the core has stopped running.
    virtual bool Update() = 0;
    // Stores mouseEnabled; a platform core also shows or hides the cursor.
    virtual void enableMouse(bool enable);
    virtual void setCursor(int cursorType) = 0;
    // Runs target->runThread() on a new thread; nothing waits for it.
    virtual void createThread(Threaded* target) = 0;
    virtual void lockMutex(CoreMutex* mutex) = 0;
    virtual void unlockMutex(CoreMutex* mutex) = 0;
    // A new, unowned mutex; the caller owns the returned object.
    virtual CoreMutex* createMutex() = 0;
    virtual void copyStringToClipboard(const String& text) = 0;
    virtual String getClipboardString() = 0;
    // Each mode is a Rectangle whose w and h are the mode's width and height.
    virtual std::vector<Rectangle> getVideoModes() = 0;
    virtual void createFolder(const String& folderPath) = 0;
    virtual void copyDiskItem(const String& itemPath, const String& destItemPath) = 0;
    virtual void moveDiskItem(const String& itemPath, const String& destItemPath) = 0;
    virtual void removeDiskItem(const String& itemPath) = 0;
    virtual String openFolderPicker() = 0;
    virtual std::vector<String> openFilePicker(std::vector<CoreFileExtension> extensions,
                                               bool allowMultiple) = 0;
    virtual void setVideoMode(int xRes, int yRes, bool fullScreen, bool vSync, int aaLevel,
                              int anisotropyLevel) = 0;
    virtual void resizeTo(int xRes, int yRes) = 0;
    // The system's millisecond tick count, cut to 32 bits: subtract tick counts as unsigned
    // values, never compare them directly, so the wrap after 49.7 days is harmless.
    virtual unsigned int getTicks() = 0;
    // Sleeps that many milliseconds (the frame-rate cap's sleep).
    virtual void platformSleep(int milliseconds) = 0;

    // ---- Frame clock, called by the platform's Update -------------------------------------
    // Counts the frame, measures `elapsed` since the previous frame's tick count (at most
    // 1000 ms, so the first frame reports 1000), runs the services hub's Update with it and,
    // once more than 999 ms have passed since the last count, sets fps to the frames counted.
    void updateCore();
    // The frame-rate cap: when no more than a frame's share has passed since the tick count
    // taken at the previous call, sleeps for the rest of the share. The tick count taken here,
    // before sleeping, is the one the next call measures from, so the time slept counts
    // towards the next frame.
    void doSleep();

    // ---- Accessors ------------------------------------------------------------------------
    Number getXRes() const { return xRes; } // surface size in pixels
    Number getYRes() const { return yRes; }
    CoreInput* getInput() const { return input; } // owned by the core
    CoreServices* getServices() const { return services; }
    // Clears `running`: the current frame completes and Update then returns false.
    void Shutdown() { running = false; }
    // The last frame's time in seconds (at most 1).
    Number getElapsed() const { return static_cast<Number>(elapsed) / 1000.0; }
    // getTicks() in seconds.
    Number getTicksFloat() { return static_cast<Number>(getTicks()) / 1000.0; }
    Number getFPS() const { return fps; }
    bool isFullscreen() const { return fullScreen; }
    int getAALevel() const { return aaLevel; }
    int getNumVideoModes() const { return numVideoModes; }
    void* getUserPointer() const { return userPointer; }
    void setUserPointer(void* pointer) { userPointer = pointer; }
    const String& getDefaultWorkingDirectory() const { return defaultWorkingDirectory; }
    const String& getUserHomeDirectory() const { return userHomeDirectory; }
    // Switches to mode `index` of getVideoModes(); nothing for an index outside the list.
    void setVideoModeIndex(int index, bool fullScreen, bool vSync, int aaLevel,
                           int anisotropyLevel);

    // Read and written directly by the script library.
    bool fullScreen;   // the constructor's argument, then the last setVideoMode's
    int aaLevel;       // as given to the constructor
    void* userPointer; // the application's own, never read by the engine; null until set

protected:
    String userHomeDirectory;       // empty: nothing sets it
    String defaultWorkingDirectory; // empty: nothing sets it
    int refreshInterval;            // a frame's share in whole ms: 1000 / frame rate
    int numVideoModes;
    bool running;
    Number fps;              // frames counted in the last whole second
    unsigned int frameTicks; // tick counts of the frame clock
    unsigned int lastFrameTicks;
    unsigned int lastFPSTicks;
    unsigned int elapsed; // ms of the last frame, at most 1000
    bool mouseEnabled;
    unsigned int lastSleepFrameTicks;
    int xRes;
    int yRes;
    int frameCount;   // frames since the last frames-per-second count
    CoreInput* input; // owned
    Renderer*
        renderer; // owned: made by the platform subclass, deleted with the core; null until then
    CoreServices* services; // the hub; deleted with the core
};

} // namespace Zivuvuri

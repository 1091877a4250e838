// SoundManager over OpenAL Soft: opens the default device, makes one context current and
// keeps the listener. The only file of the manager that includes OpenAL's headers.
#include "audio/ZvSoundManager.h"

#include "foundation/ZvLogger.h"

// OpenAL
#include <AL/al.h>
#include <AL/alc.h>

namespace Zivuvuri {

namespace {

// The manager whose context it made current; one at a time, since a second manager refuses
// to open a device while a context is current.
const SoundManager* current = nullptr;

} // namespace

std::shared_ptr<const bool> SoundManager::currentContextFlag() {
    return current && alcGetCurrentContext() ? current->contextAlive.share() : nullptr;
}

SoundManager::SoundManager() : device(nullptr), context(nullptr) { initAL(); }

SoundManager::~SoundManager() { release(); }

void SoundManager::release() {
    if (context) {
        alcSuspendContext(context);
        // Made not current before it goes, so OpenAL never keeps a destroyed context current;
        // another manager's context, when that one is current, stays current.
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        context = nullptr;
        // The sounds made in it hear that it went; a context made later is another.
        contextAlive.renew();
        if (current == this) current = nullptr;
    }
    if (device) {
        alcCloseDevice(device);
        device = nullptr;
    }
}

void SoundManager::initAL() {
    // Without a current context there is no pending AL error to clear.
    const bool alreadyCurrent = alcGetCurrentContext() != nullptr;
    if (alreadyCurrent) {
        alGetError();
        Logger::log("AL already initialized\n");
    }

    // Opening again would overwrite, and so leak, the device and context this manager holds,
    // and strand every source made in them.
    if (device) {
        if (!alreadyCurrent) Logger::log("AL already initialized\n");
        return;
    }
    // A context of our own made current would take over the current one's source names, so
    // the game's sounds would act on ours, and deleting it would leave no context current.
    if (alreadyCurrent) {
        Logger::log("SoundManager: refused a second device while a context is current\n");
        return;
    }

    device = alcOpenDevice(nullptr);
    if (!device) {
        Logger::log("InitializeAL: Cannot open preferred device\n");
        return;
    }

    // A step fails on its own result or on an error it left on the device; the first failure
    // is logged with that error and releases everything made so far.
    auto failed = [this](bool stepDone, const char* step) {
        ALCenum error = alcGetError(device);
        if (stepDone && error == ALC_NO_ERROR) return false;
        Logger::log("SOUND ERROR: InitializeAL: %s (%s)\n", step, alcGetString(device, error));
        release();
        return true;
    };
    if (failed(true, "Device error after opening")) return;
    context = alcCreateContext(device, nullptr);
    if (failed(context != nullptr, "Cannot create a context")) return;
    if (failed(alcMakeContextCurrent(context) == ALC_TRUE, "Cannot make the context current"))
        return;
    current = this;

    // Only a current context of our own gets the listener set up and the success line: a
    // set-up that failed above has already said so and returned.
    alGetError();
    const ALfloat zero[3] = {0.0f, 0.0f, 0.0f};
    const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f}; // facing, then up
    alListenerfv(AL_POSITION, zero);
    alListenerfv(AL_VELOCITY, zero);
    alListenerfv(AL_ORIENTATION, orientation);
    alGetError();
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    Logger::log("OpenAL initialized...\n");
}

void SoundManager::setListenerPosition(Vector3 position) {
    if (!context) return;
    alListener3f(AL_POSITION, static_cast<ALfloat>(position.x), static_cast<ALfloat>(position.y),
                 static_cast<ALfloat>(position.z));
}

void SoundManager::setListenerOrientation(Vector3 orientation) {
    if (!context) return;
    const ALfloat values[6] = {static_cast<ALfloat>(orientation.x),
                               static_cast<ALfloat>(orientation.y),
                               static_cast<ALfloat>(orientation.z),
                               0.0f,
                               1.0f,
                               0.0f};
    alListenerfv(AL_ORIENTATION, values);
}

void SoundManager::setGlobalVolume(Number volume) {
    if (!context) return;
    alListenerf(AL_GAIN, static_cast<ALfloat>(volume));
}

} // namespace Zivuvuri

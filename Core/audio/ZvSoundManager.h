// SoundManager: the audio device and the OpenAL context every Sound plays in, and the one
// OpenAL listener (position, orientation, global volume). Owns the device and context
// handles; OpenAL's headers stay in the .cpp. Plays nothing itself, and makes no OpenAL
// call on a device or context it does not have.
#pragma once

#include "foundation/ZvGlobals.h"
#include "foundation/ZvVector3.h"
#include "foundation/ZvWatched.h"

#include <memory>

// OpenAL's handle types (ALCdevice, ALCcontext), complete only inside the audio library.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace Zivuvuri {

class SoundManager {
public:
    // Runs initAL.
    SoundManager();
    // Suspends and destroys the context (first making it not current when it is), then
    // closes the device; each only when this manager holds it.
    virtual ~SoundManager();

    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Opens the default device and makes a new context on it current, with the listener at
    // the origin facing (0, 0, -1), up (0, 1, 0), and the linear clamped distance model.
    // "InitializeAL: Cannot open preferred device\n" when no device opens (the manager then
    // stays without one, and every other call on it does nothing); one "SOUND ERROR: ..."
    // line when the context cannot be set up (the manager then holds neither handle);
    // "OpenAL initialized...\n" only once the context is current. On a manager that already
    // holds a device it logs "AL already initialized\n" and changes nothing.
    // While another context is current (a second manager, made by a script) it logs
    // "AL already initialized\n" and "SoundManager: refused a second device while a context
    // is current\n" and opens nothing: the sounds of the current context, whose source names
    // a new current context would reuse for sounds of its own, keep playing in it and stay
    // theirs, also after this manager goes.
    void initAL();

    // The alive flag of the context a manager made and holds current now (false once that
    // manager destroys it); null when no manager's context is current. A sound keeps the flag
    // of the context it was made in: its source and buffer names mean nothing in any other,
    // and in a later one may well name another sound's.
    static std::shared_ptr<const bool> currentContextFlag();

    // The listener setters act on the current OpenAL context (the last one set up) and do
    // nothing on a manager without a context of its own.

    // The listener's position, in the units the sounds are placed in. Single precision.
    void setListenerPosition(Vector3 position);
    // Turns the listener to face along `orientation` (not normalised here), up (0, 1, 0).
    void setListenerOrientation(Vector3 orientation);
    // The listener's gain, scaling every source: 0 silences, 1 is OpenAL's start value.
    void setGlobalVolume(Number volume);

    // Releases what this manager holds, setting each handle back to null, as the destructor
    // does; for a program that ends without deleting its services. Sounds made in the
    // context do nothing from then on.
    void release();

private:
    ALCdevice_struct* device;   // owned; null when none is open
    ALCcontext_struct* context; // owned; null when none exists
    AliveFlag contextAlive;     // true while `context` exists; handed to sounds
};

} // namespace Zivuvuri

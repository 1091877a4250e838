// project_bridge: the game's own operations for scripts, reached through the "Project"
// library. It keeps no state: its members ignore the object they are called on. The room
// members work on the current room (room_auto::singleton); with none (before the first room
// has loaded, or once a room reborn without loading is reaped) they give null, "", an empty
// array or do nothing. Everything a member returns new belongs to the script.
#pragma once

#include "foundation/ZvMatrix4.h"
#include "foundation/ZvQuaternion.h"
#include "foundation/ZvString.h"
#include "foundation/ZvVector3.h"

#include <cstdint>
#include <string>

namespace Zivuvuri {
class Entity;
class InputEvent;
class Label;
class Polygon;
class Scene;
class SceneEntity;
class Screen;
class ScreenEntity;
class ScreenMesh;
class Sound;
} // namespace Zivuvuri

class NumberArray;
class StringArray;
class type_automaton;

class project_bridge {
public:
    // --- The current room ---

    // The room's screen; null when it has none.
    Zivuvuri::Screen* room_screen();
    // The room's scene; null when it has none.
    Zivuvuri::Scene* room_scene();
    // Every id registered in the room, in the id map's own order, as a new array.
    StringArray* room_objs();
    // The entity registered under the id, or null.
    Zivuvuri::Entity* room_id(Zivuvuri::String id);
    // The id the entity is registered under, or "".
    Zivuvuri::String room_name(Zivuvuri::SceneEntity* entity);
    // The two entities of the collision whose script is running; null at any other time.
    Zivuvuri::Entity* room_a();
    Zivuvuri::Entity* room_b();
    // A registered entity loses its id (both ways) and leaves the room's scene, when the room
    // has one; it is not deleted. An entity without an id: nothing.
    void room_remove(Zivuvuri::SceneEntity* entity);
    // The terminal's reset, which has nothing to do.
    void clear();
    // The current room dies (its onClose chunks run now; it is reaped at the end of the
    // frame), then a new room of the file list is inserted: it loads and becomes current
    // inside this call.
    void load_room(Zivuvuri::String filelist);
    // The current room is reborn without loading (room_auto::rebirth(true)): it dies now, and
    // once it is reaped there is no current room.
    void fake();

    // --- Progress ---

    // The room file list of the save record.
    Zivuvuri::String saved_level();
    // When the saved priority is below `priority`: the priority and the current room's file
    // list become the save record, which is written to "save.xml". The priority only rises.
    void set_saved_level(int priority);

    // --- Files ---

    // The whole file of the virtual file system; "" when it cannot be opened.
    Zivuvuri::String filedump(Zivuvuri::String path);
    // The help text of a topic (help_attempt below), or "No help found.".
    Zivuvuri::String help(Zivuvuri::String topic);

    // --- Things made for scripts ---

    // A new sound of the values (sample_from_value), as 16-bit samples whatever `bits` says:
    // the buffer only ever holds 16-bit samples.
    Zivuvuri::Sound* soundFromValues(NumberArray* samples, int channels, int frequency, int bits);
    // A new screen mesh that owns the polygon: triangles for exactly 3 vertices, else a fan.
    Zivuvuri::ScreenMesh* meshFor(Zivuvuri::Polygon* polygon);
    // Puts a top-level entity of the screen on top of its drawing order (last, highest
    // zindex); the screen's ownsChildren stays what it was. An entity that is not a top-level
    // child of that screen is left alone: adding it would give it a second screen.
    void stackthrash(Zivuvuri::Screen* screen, Zivuvuri::ScreenEntity* entity);

    // --- Values the engine library does not hand out ---

    // The label's text height, truncated toward zero.
    int getTextHeight(Zivuvuri::Label* label);
    // The event's character as UTF-8; "" when it typed none.
    Zivuvuri::String charCode(Zivuvuri::InputEvent* event);
    Zivuvuri::String custEntityType(Zivuvuri::Entity* entity);
    Zivuvuri::Vector3 bBox(Zivuvuri::Entity* entity);
    // The font size of the last text label made from a drawing.
    double globalLastSize();
    // The current character display, or null.
    type_automaton* col40();

    // --- Arithmetic ---

    Zivuvuri::Quaternion Slerp(double t, Zivuvuri::Quaternion a, Zivuvuri::Quaternion b,
                               bool shortest);
    Zivuvuri::Quaternion Squad(double t, Zivuvuri::Quaternion a, Zivuvuri::Quaternion b,
                               Zivuvuri::Quaternion c, Zivuvuri::Quaternion d, bool shortest);
    // a x b.
    Zivuvuri::Quaternion qmult(Zivuvuri::Quaternion a, Zivuvuri::Quaternion b);
    Zivuvuri::Matrix4 mmult(Zivuvuri::Matrix4 a, Zivuvuri::Matrix4 b);

    // --- The game ---

    // Asks the window to close (the game's Quit): the loop ends after a later frame.
    void Quit();
    // Recording playback is not part of the game: both do nothing.
    void playback_index() {}
    void playback_from(int) {}
};

// The whole file (filedump); "" when it cannot be opened or is empty.
std::string help_attempt(const std::string& path);

// One sample value as a 16-bit sample: clamped to [-1, 1] (NaN gives 0), times 32767,
// truncated toward zero. 1.0 gives 32767, -1.0 gives -32767, 0.5 gives 16383.
std::int16_t sample_from_value(double value);

// The script bridge's members.
#include "bridge.h"

#include "audio/ZvSound.h"
#include "bridgearrays.h"
#include "dos.h"
#include "filehelpers.h"
#include "gameglobals.h"
#include "input/ZvInputEvent.h"
#include "program.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "savefile.h"
#include "scenes/ZvScene.h"
#include "scenes/ZvSceneEntity.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenMesh.h"
#include "svgloader.h"
#include "terminal.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Zivuvuri::Entity;
using Zivuvuri::Matrix4;
using Zivuvuri::Quaternion;
using Zivuvuri::String;

// ---- The current room ----------------------------------------------------------------------

Zivuvuri::Screen* project_bridge::room_screen() {
    // The current room is looked up afresh at every call and may be missing, in which case scripts
    // get null.
    room_auto* room = room_auto::singleton();
    return room ? room->screen : nullptr;
}

Zivuvuri::Scene* project_bridge::room_scene() {
    room_auto* room = room_auto::singleton();
    return room ? room->scene : nullptr;
}

// The array is new at each call and belongs to the caller. Ids whose entity pointer reads null are
// left out, and without a room the result is an empty array, not null.
StringArray* project_bridge::room_objs() {
    auto* ids = new StringArray();
    if (room_auto* room = room_auto::singleton())
        for (const auto& entry : room->id_entities)
            if (entry.second.get()) ids->elements.push_back(entry.first);
    return ids;
}

Entity* project_bridge::room_id(String id) {
    room_auto* room = room_auto::singleton();
    return room ? room->entity_with_id(id.contents) : nullptr;
}

String project_bridge::room_name(Zivuvuri::SceneEntity* entity) {
    room_auto* room = room_auto::singleton();
    // No room and an entity without an id both end in a null pointer here, so scripts see the same
    // empty string for either.
    const std::string* id = room ? room->id_of(entity) : nullptr;
    return id ? String(*id) : String();
}

Entity* project_bridge::room_a() {
    room_auto* room = room_auto::singleton();
    return room ? room->collide_a.get() : nullptr;
}

Entity* project_bridge::room_b() {
    room_auto* room = room_auto::singleton();
    return room ? room->collide_b.get() : nullptr;
}

void project_bridge::room_remove(Zivuvuri::SceneEntity* entity) {
    room_auto* room = room_auto::singleton();
    // An entity the room does not know ends the call here, so the scene is touched only for
    // entities whose record the room has just dropped.
    if (!room || !room->forget_entity(entity)) return;
    if (room->scene) room->scene->removeEntity(entity);
}

void project_bridge::clear() {
    if (terminal_auto* terminal = terminal_auto::singleton()) terminal->reset();
}

void project_bridge::load_room(String filelist) {
    // The old room is fetched before its replacement exists. Its die queues it for reap_automata,
    // so the object outlives this call and a script run from its tick can still return through it,
    // though the screens and scenes it owns go at once. A new room inserted during the tick pass
    // is ticked in that same pass.
    room_auto* room = room_auto::singleton();
    clear();
    if (room) room->die();
    (new room_auto(filelist.getSTLString(), false))->insert();
}

void project_bridge::fake() {
    if (room_auto* room = room_auto::singleton()) room->rebirth(true);
}

// ---- Progress ------------------------------------------------------------------------------

String project_bridge::saved_level() { return String(save.file); }

void project_bridge::set_saved_level(int priority) {
    // The stored priority only ever rises: with 3 saved, a call with 3 or less changes nothing,
    // while 4 records the current room's file list.
    room_auto* room = room_auto::singleton();
    // Without a current room there is no level to record.
    if (!room || save.priority >= priority) return;
    save.priority = priority;
    save.file = room->filelist;
    // Written last, once both fields hold their new values.
    save.save();
}

// ---- Files ---------------------------------------------------------------------------------

String project_bridge::filedump(String path) { return String(::filedump(path.contents)); }

std::string help_attempt(const std::string& path) { return ::filedump(path); }

String project_bridge::help(String topic) {
    // Everything from the first parenthesis on is dropped, so "Entity.setPosition(x)" becomes
    // "Entity.setPosition". Without a parenthesis the search gives npos and substr keeps the whole
    // topic.
    std::string cut = topic.contents.substr(0, topic.contents.find_first_of("()"));
    // Topics name classes and members ("Entity.setPosition"), also in other notations; each
    // separator becomes a folder, and no ".." can survive it.
    std::replace_if(
        cut.begin(), cut.end(), [](char c) { return c == '.' || c == '\\' || c == ':'; }, '/');
    const std::string path = "media/help/" + cut;
    // An empty text counts as not found. "Entity.setPosition" is tried as
    // media/help/Entity/setPosition.txt, then as media/help/Entity/setPosition/index.txt. For an
    // empty topic the path already ends in a slash, so none is added and the second try is
    // media/help/index.txt.
    std::string text = help_attempt(path + ".txt");
    if (text.empty()) text = help_attempt(path + (topic.contents.empty() ? "" : "/") + "index.txt");
    if (text.empty()) text = "No help found.";
    return String(text);
}

// ---- Things made for scripts ---------------------------------------------------------------

std::int16_t sample_from_value(double value) {
    // Clamped before the conversion: a value past full scale would wrap into a click of the
    // other sign, and one whose product leaves the int range has no defined conversion.
    if (std::isnan(value)) return 0;
    // Scaling by 32767 keeps both signs alike: 1 gives 32767 and -1 gives -32767. The cast drops
    // the fraction, so 0.5 gives 16383.
    const double clamped = std::clamp(value, -1.0, 1.0);
    return static_cast<std::int16_t>(clamped * 32767.0);
}

// The last parameter is left unnamed because its value has no effect. The new Sound goes to the
// caller, and nothing here keeps hold of it.
Zivuvuri::Sound* project_bridge::soundFromValues(NumberArray* samples, int channels, int frequency,
                                                 int) {
    std::vector<char> bytes;
    bytes.reserve(samples->elements.size() * 2);
    for (double value : samples->elements) {
        // Made unsigned so that the shift below yields the plain high byte. The low byte goes
        // first: -2 becomes 0xFFFE and is stored as FE, FF.
        const auto sample = static_cast<std::uint16_t>(sample_from_value(value));
        bytes.push_back(static_cast<char>(sample & 0xFF));
        bytes.push_back(static_cast<char>(sample >> 8));
    }
    // Always 16 bits: declaring 8 would play these bytes as twice as many 8-bit samples.
    return new Zivuvuri::Sound(bytes.data(), static_cast<int>(bytes.size()), channels, frequency,
                               16);
}

Zivuvuri::ScreenMesh* project_bridge::meshFor(Zivuvuri::Polygon* polygon) {
    // A fan covers n vertices with n - 2 triangles that all share the first vertex, so a quad
    // takes two and a convex outline is filled exactly.
    const int type = polygon->getVertexCount() == 3 ? Zivuvuri::Mesh::MESH_TRIANGLES
                                                    : Zivuvuri::Mesh::MESH_TRIANGLE_FAN;
    auto* mesh = new Zivuvuri::ScreenMesh(type);
    mesh->getMesh()->addPolygon(polygon);
    return mesh;
}

// Moves a child to a fresh place in the screen's order by taking it out and adding it again.
void project_bridge::stackthrash(Zivuvuri::Screen* screen, Zivuvuri::ScreenEntity* entity) {
    const auto& children = screen->children;
    // Without this check, an entity that is not among the children would be newly added to the
    // screen by the addChild below.
    if (std::find(children.begin(), children.end(), entity) == children.end()) return;
    // Not owning it for the moment it is out of the list: removeChild must not be the end of it.
    const bool owned = screen->ownsChildren;
    screen->ownsChildren = false;
    screen->removeChild(entity);
    screen->addChild(entity);
    // The saved value is put back, not simply true, as the screen may not have owned its children
    // before.
    screen->ownsChildren = owned;
}

// ---- Values --------------------------------------------------------------------------------

int project_bridge::getTextHeight(Zivuvuri::Label* label) {
    // The fraction is cut off, not rounded: 12.9 becomes 12.
    return static_cast<int>(label->getTextHeight());
}

String project_bridge::charCode(Zivuvuri::InputEvent* event) {
    // An event without a character gives an empty string; otherwise the result would be a string
    // of length one holding a null character.
    if (event->charCode == 0) return String();
    return String(std::wstring(1, static_cast<wchar_t>(event->charCode)));
}

String project_bridge::custEntityType(Entity* entity) { return entity->custEntityType; }

// Returned by value, so a script that changes the vector it gets does not change the entity.
Zivuvuri::Vector3 project_bridge::bBox(Entity* entity) { return entity->bBox; }

// The leading colons reach the global variable; the bare name would mean this member.
double project_bridge::globalLastSize() { return ::globalLastSize; }

// Hands out the one shared display and makes nothing new, so each caller writes to the same
// object.
type_automaton* project_bridge::col40() { return type_automaton::singleton(); }

// ---- Arithmetic ----------------------------------------------------------------------------

Quaternion project_bridge::Slerp(double t, Quaternion a, Quaternion b, bool shortest) {
    return Quaternion::Slerp(t, a, b, shortest);
}

Quaternion project_bridge::Squad(double t, Quaternion a, Quaternion b, Quaternion c, Quaternion d,
                                 bool shortest) {
    return Quaternion::Squad(t, a, b, c, d, shortest);
}

// The order of the operands matters, since quaternion products do not commute: qmult(a, b) and
// qmult(b, a) are in general different rotations.
Quaternion project_bridge::qmult(Quaternion a, Quaternion b) { return a * b; }

// As with quaternions, swapping the two matrices generally gives another result.
Matrix4 project_bridge::mmult(Matrix4 a, Matrix4 b) { return a * b; }

// ---- The game ------------------------------------------------------------------------------

void project_bridge::Quit() { ::Quit(); }

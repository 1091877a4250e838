// room_auto: one level of the game, an automaton built from a room file list (entries
// separated by newline, carriage return or comma, taken verbatim, empty ones skipped):
// ".xml" entries are overlay documents, ".svg" entries drawings on the room's screen, other
// entries folders of the virtual file system read as overlay trees holding the room's
// scripts and its "screen" and "scene" requests. Inserting a room loads it, makes it the
// current room and runs its onLoad chunks; every tick runs its onUpdate chunks; F4 quits;
// dying runs its onClose chunks, deletes its screen and scene and removes the listeners the
// core's input had before those chunks ran.
#pragma once

#include "automaton.h"
#include "filehelpers.h"
#include "foundation/ZvObject.h"
#include "foundation/ZvWatched.h"

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zivuvuri {
class Entity;
class Scene;
class Screen;
} // namespace Zivuvuri

class storedfunc;

// Calls `entry` with each entry of a room file list, in order, exactly as written; empty
// entries (two separators in a row, a separator at either end) are skipped.
void forEachFileListEntry(const std::string& filelist,
                          const std::function<void(const std::string&)>& entry);

class room_auto : public automaton {
public:
    room_auto(std::string filelist, bool noLoad);
    // Deletes the room's stored chunks. Stops being the current room when it is, so nothing
    // reaches a deleted room through singleton(), and stops listening to the core's input.
    ~room_auto() override;

    // F4 (key down 285 from the core's input) quits, unless the room is done.
    void handleEvent(Zivuvuri::Event* event) override;
    // Unless done: automaton::tick, the global "ticks" set to the room's own frame, then every
    // stored onUpdate chunk in order (the count read again before each; null ones skipped).
    void tick() override;
    // Unless done (or already dying: a closing chunk may kill the room again): the onClose
    // chunks, the entities its drawings made that are still alive, automaton::die (the
    // screen and scene go now), every listener the core's input
    // had before the onClose chunks ran removed (those a room loaded by them registers stay),
    // and the terminal's setup_events.
    void die() override;
    // automaton::insert, listening to the core's input for key down; unless no_load: every
    // entry of the file list loaded in order into one overlay, the room made current, then its
    // onLoad chunks run once.
    void insert() override;

    // Programs and textures reloaded from their files, this room's death, then a new room
    // of the same file list inserted (loading nothing with noLoad, and then not current:
    // singleton() keeps this room until it is reaped, then answers null).
    void rebirth(bool noLoad);

    // The current room (the last one that finished loading), or null: a reaped room is never
    // answered.
    static room_auto* singleton();

    // One entry of the file list, by its ending: an overlay document read into the overlay;
    // a drawing loaded onto the room's screen (made first) through a roomloader; else a
    // folder whose tree replaces the overlay's and whose room entries are read.
    void loadFromFile(Zivuvuri::Object& overlay, const std::string& path);
    // The room entries "onLoad", "onUpdate", "onClose", "screen" and "scene" of an overlay.
    void loadFromOverlay(Zivuvuri::Object& overlay);
    // The screen (or scene) on request: made when the room has none and the text, without
    // white space at its ends, is exactly "Screen" (or "Scene"); then owned by the room.
    void screen_has_class(std::string name);
    void scene_has_class(std::string name);
    // While a's collision chunk runs (when it has one), collide_a and collide_b are a and b;
    // null again afterwards. Nothing in the game detects collisions, so nothing calls it.
    void doCollide(Zivuvuri::Entity* a, Zivuvuri::Entity* b, bool);
    // Deletes every stored chunk of the room.
    void clear_stored_functions();

    // The room's entities are its scripts' to delete: every lookup below answers as if an
    // entity deleted was never registered, whatever is made at its address afterwards.
    // The entity registered under the id, or null.
    Zivuvuri::Entity* entity_with_id(const std::string& id) const;
    // The id the entity is registered under, or null.
    const std::string* id_of(const Zivuvuri::Entity* entity) const;
    // The entity no longer registered under its id, either way; false when it was not.
    bool forget_entity(const Zivuvuri::Entity* entity);
    // The entity's collision chunk (owned; may be null), in place of any kept before for it.
    void set_collide_function(Zivuvuri::Entity* entity, storedfunc* chunk);
    // An entity one of the room's drawings made: the room's own, deleted as it dies unless
    // a script deleted it first.
    void own_drawn(Zivuvuri::Entity* entity);
    // Deletes the drawing's entities still alive (as the room dies, after its closing chunks).
    void delete_drawn();

    // One registration of an entity by its address.
    struct entity_id {
        Zivuvuri::Watched<Zivuvuri::Entity> entity; // borrowed
        std::string id;
    };
    struct entity_chunk {
        Zivuvuri::Watched<Zivuvuri::Entity> entity; // borrowed
        storedfunc* chunk = nullptr;                // owned
    };

    Zivuvuri::Screen* screen = nullptr; // also in `owned`
    Zivuvuri::Scene* scene = nullptr;   // also in `owned`
    std::string filelist;
    bool no_load;
    Zivuvuri::Watched<Zivuvuri::Entity> collide_a; // borrowed; set while a collision chunk runs
    Zivuvuri::Watched<Zivuvuri::Entity> collide_b;
    std::unordered_map<std::string, Zivuvuri::Watched<Zivuvuri::Entity>, text_hash>
        id_entities; // borrowed
    std::unordered_map<const Zivuvuri::Entity*, entity_id, pointer_hash> entity_ids;
    std::unordered_map<const Zivuvuri::Entity*, entity_chunk, pointer_hash> collide_functions;
    std::vector<std::string> load_scripts;
    std::vector<std::string> close_scripts;
    std::vector<storedfunc*> update_functions; // owned; null for a chunk that did not compile
    // Owned, watched: its scripts may delete any of them first. The screen does not own
    // them (a script's own entities on it are the script's), so each visit of a room would
    // otherwise leave its whole drawing behind.
    std::vector<Zivuvuri::Watched<Zivuvuri::Entity>> drawn;

private:
    bool dying = false; // inside die: a closing chunk that kills the room again returns at once

    static room_auto* _singleton;
};

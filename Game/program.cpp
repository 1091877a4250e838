// Rooms: loading a room file list, the room's scripts, its ticks, F4 and its death.
#include "program.h"

#include "gameglobals.h"
#include "input/ZvCoreInput.h"
#include "input/ZvInputEvent.h"
#include "render/ZvCore.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMaterialManager.h"
#include "roomloader.h"
#include "scenes/ZvScene.h"
#include "screens/ZvEntity.h"
#include "screens/ZvScreen.h"
#include "terminal.h"

using Zivuvuri::InputEvent;

// Turns a file list into a running room and takes it down again. Inserting reads the entries in
// order into one temporary overlay, which fills the room's script lists; only once that overlay is
// cleared does the room become current and run its opening chunks. Ticks, key events and death all
// stop at the done flag, and death adds a flag of its own because closing chunks can call it
// again. Entities are looked up in maps keyed by address, whose entries also hold a watched
// reference that tells a live entity from a deleted one.
room_auto* room_auto::_singleton = nullptr;

namespace {

bool isSeparator(char c) { return c == '\n' || c == '\r' || c == ','; }

// Whether a "screen" or "scene" request, without white space at its ends, is exactly the class.
bool names(std::string request, const char* className) {
    strip_whitespace(request);
    return request == className;
}

} // namespace

void forEachFileListEntry(const std::string& filelist,
                          const std::function<void(const std::string&)>& entry) {
    // npos means "not inside an entry". The loop runs one step past the text so that a last entry
    // without a separator is still passed on. For "a.svg,,b.xml" the entry (0, 5) goes out at
    // index 5, index 6 finds nothing open, and (7, 5) goes out at index 12.
    size_t start = std::string::npos;
    for (size_t i = 0; i <= filelist.size(); ++i) {
        if (i == filelist.size() || isSeparator(filelist[i])) {
            if (start != std::string::npos) entry(filelist.substr(start, i - start));
            start = std::string::npos;
        } else if (start == std::string::npos) {
            start = i;
        }
    }
}

room_auto::room_auto(std::string filelist, bool noLoad)
    : filelist(std::move(filelist)), no_load(noLoad) {}

room_auto::~room_auto() {
    clear_stored_functions();
    // A room deleted without dying (a script can) must not stay a listener of the input.
    if (cor && cor->getInput())
        cor->getInput()->removeAllHandlersForListener(static_cast<Zivuvuri::EventHandler*>(this));
    // Cleared only when it still points here: a room inserted later may already have taken over,
    // and it must stay current.
    if (_singleton == this) _singleton = nullptr;
}

room_auto* room_auto::singleton() { return _singleton; }

void room_auto::insert() {
    automaton::insert();
    cor->getInput()->addEventListener(this, InputEvent::INPUT_EVENT_KEY_DOWN);
    // A room that loads nothing leaves here, already listening for key down.
    if (no_load) return;

    // Order in the list matters: a drawing looks up its overlay values while it loads, so a
    // document listed after it comes too late.
    Zivuvuri::Object overlay;
    forEachFileListEntry(filelist, [&](const std::string& path) { loadFromFile(overlay, path); });
    Clear(overlay);

    // Set before the opening chunks run, so that they find this room through singleton().
    _singleton = this;
    if (!load_scripts.empty()) {
        for (size_t i = 0; i < load_scripts.size(); ++i)
            terminal_auto::singleton()->execute(load_scripts[i]);
        load_scripts.clear();
    }
}

void room_auto::loadFromFile(Zivuvuri::Object& overlay, const std::string& path) {
    if (endsWith(path, ".xml")) {
        overlay.loadFromXML(path);
    } else if (endsWith(path, ".svg")) {
        // The screen has to exist before the loader is built; given null, the loader would make
        // one of its own that the room neither knows nor owns.
        screen_has_class("Screen");
        roomloader loader(this, &overlay, screen);
        loader.load(path); // a drawing that does not load has said why; the room goes on
    } else if (is_folder(path)) {
        // An entry with neither ending that is no folder is passed over without a message. Only
        // folders have their room entries read here; an ".xml" entry just fills the overlay.
        loadFromTree(overlay, path);
        loadFromOverlay(overlay);
    }
}

void room_auto::loadFromOverlay(Zivuvuri::Object& overlay) {
    Zivuvuri::ObjectEntry& root = overlay.root;
    if (Zivuvuri::ObjectEntry* e = root["onLoad"]) load_scripts.push_back(e->stringVal.contents);
    // Compiled once because it runs every tick; the opening and closing scripts stay text until
    // they are executed.
    if (Zivuvuri::ObjectEntry* e = root["onUpdate"])
        update_functions.push_back(terminal_auto::singleton()->compile(e->stringVal.contents));
    if (Zivuvuri::ObjectEntry* e = root["onClose"]) close_scripts.push_back(e->stringVal.contents);
    if (Zivuvuri::ObjectEntry* e = root["screen"]) screen_has_class(e->stringVal.contents);
    if (Zivuvuri::ObjectEntry* e = root["scene"]) scene_has_class(e->stringVal.contents);
}

void room_auto::screen_has_class(std::string name) {
    // The first request wins: later ones change nothing, so the pointer stays the same while
    // drawings are loaded onto it.
    if (screen || !names(name, "Screen")) return;
    screen = new Zivuvuri::Screen();
    owned.push_back(screen);
}

void room_auto::scene_has_class(std::string name) {
    if (scene || !names(name, "Scene")) return;
    scene = new Zivuvuri::Scene();
    owned.push_back(scene);
}

void room_auto::tick() {
    if (done) return;
    automaton::tick();
    terminal_auto::singleton()->inject_global("ticks", frame);
    for (size_t i = 0; i < update_functions.size(); ++i)
        if (storedfunc* chunk = update_functions[i]) chunk->execute();
}

void room_auto::handleEvent(Zivuvuri::Event* event) {
    if (done) return;
    // The dispatcher is checked along with the code, since event codes are plain numbers that
    // another dispatcher could also use.
    if (event->getDispatcher() != cor->getInput() ||
        event->getEventCode() != InputEvent::INPUT_EVENT_KEY_DOWN)
        return;
    auto* key = dynamic_cast<InputEvent*>(event);
    if (key && key->keyCode() == Zivuvuri::KEY_F4) Quit();
}

void room_auto::die() {
    if (done || dying) return;
    dying = true;
    // A closing chunk may load the next room (project_bridge_load_room, project_bridge_fake):
    // the listeners that room registers belong to it and stay; only those of before go.
    const unsigned long long listenersBefore = cor->getInput()->getRegistrationCount();
    for (size_t i = 0; i < close_scripts.size(); ++i)
        terminal_auto::singleton()->execute(close_scripts[i]);
    // After the closing chunks, which may still use them.
    delete_drawn();
    // Comes after delete_drawn because the drawn entities take themselves off the screen, which
    // this call deletes.
    automaton::die();
    // Deleted by automaton::die: nothing may reach them through the room any more.
    screen = nullptr;
    scene = nullptr;
    cor->getInput()->removeHandlersRegisteredBefore(listenersBefore);
    terminal_auto::singleton()->setup_events();
}

void room_auto::rebirth(bool noLoad) {
    Zivuvuri::CoreServices::getInstance()->getMaterialManager()->reloadProgramsAndTextures();
    // The dead room remains until it is reaped, so its file list can still be copied for the new
    // one.
    die();
    (new room_auto(filelist, noLoad))->insert();
}

void room_auto::doCollide(Zivuvuri::Entity* a, Zivuvuri::Entity* b, bool) {
    collide_a = Zivuvuri::Watched<Zivuvuri::Entity>(a);
    collide_b = Zivuvuri::Watched<Zivuvuri::Entity>(b);
    // A match on the address alone is not enough: the entity may be gone and another made in its
    // place. The watched reference then no longer equals a, and the old chunk is not run.
    auto found = collide_functions.find(a);
    if (found != collide_functions.end() && found->second.chunk && found->second.entity.get() == a)
        found->second.chunk->execute();
    collide_a = Zivuvuri::Watched<Zivuvuri::Entity>();
    collide_b = Zivuvuri::Watched<Zivuvuri::Entity>();
}

Zivuvuri::Entity* room_auto::entity_with_id(const std::string& id) const {
    auto found = id_entities.find(id);
    return found == id_entities.end() ? nullptr : found->second.get();
}

const std::string* room_auto::id_of(const Zivuvuri::Entity* entity) const {
    auto found = entity_ids.find(entity);
    if (found == entity_ids.end() || !entity || found->second.entity.get() != entity)
        return nullptr;
    return &found->second.id;
}

bool room_auto::forget_entity(const Zivuvuri::Entity* entity) {
    const std::string* id = id_of(entity);
    if (!id) return false;
    // The id entry goes first, because id points into the entity_ids entry that the next line
    // erases.
    id_entities.erase(*id);
    entity_ids.erase(entity);
    return true;
}

void room_auto::own_drawn(Zivuvuri::Entity* entity) { drawn.emplace_back(entity); }

void room_auto::delete_drawn() {
    // Each leaves the screen as it goes. Each flag is read just before its delete: one that
    // went with another reads null.
    for (const Zivuvuri::Watched<Zivuvuri::Entity>& entity : drawn) delete entity.get();
    drawn.clear();
}

void room_auto::set_collide_function(Zivuvuri::Entity* entity, storedfunc* chunk) {
    entity_chunk& entry = collide_functions[entity];
    // Setting the same chunk again must not free it. For a new entity the entry starts with a null
    // chunk, and deleting that does nothing.
    if (entry.chunk != chunk) delete entry.chunk;
    entry = {Zivuvuri::Watched<Zivuvuri::Entity>(entity), chunk};
}

void room_auto::clear_stored_functions() {
    // Both containers are emptied after their chunks are freed, so a second call finds nothing to
    // delete.
    for (auto& entry : collide_functions) delete entry.second.chunk;
    collide_functions.clear();
    for (storedfunc* chunk : update_functions) delete chunk;
    update_functions.clear();
}

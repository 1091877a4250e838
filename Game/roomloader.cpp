// roomloader: a room's drawing wired into the room (scripts, ids, visibility).
#include "roomloader.h"

#include "foundation/ZvObject.h"
#include "program.h"
#include "screens/ZvScreenEntity.h"
#include "terminal.h"

#include <tinyxml.h>

// Hooks a room into the walk its base class makes over a drawing. The root's scripts are stored
// first, then the base walk calls addChild for the entities it makes. That call puts the entity on
// the screen, hands it to the room and registers its script, id and visibility, in this order.
roomloader::roomloader(room_auto* room, Zivuvuri::Object* overlay, Zivuvuri::Screen* screen)
    : svgloader(screen), room(room), overlay(overlay) {}

bool roomloader::loadRootXml(TiXmlElement* root, svgtransform transform) {
    // The list keeps its own copy of the text, so the script outlives the XML document it came
    // from.
    if (const char* text = root->Attribute("zivuvuri:onLoad")) room->load_scripts.push_back(text);
    if (const char* text = root->Attribute("zivuvuri:onUpdate"))
        room->update_functions.push_back(terminal_auto::singleton()->compile(text));
    if (const char* text = root->Attribute("zivuvuri:onClose")) room->close_scripts.push_back(text);
    return svgloader::loadRootXml(root, transform);
}

bool roomloader::addChild(Zivuvuri::ScreenEntity* entity, TiXmlElement* element, svgtype type,
                          svgtransform transform) {
    svgloader::addChild(entity, element, type, transform);
    room->own_drawn(entity);
    localAddChild(entity, element, type, transform);
    return true;
}

bool roomloader::localAddChild(Zivuvuri::ScreenEntity* entity, TiXmlElement* element, svgtype,
                               svgtransform) {
    if (const char* script = Attribute(element, "onCollide")) {
        if (storedfunc* chunk = terminal_auto::singleton()->compile(script))
            room->set_collide_function(entity, chunk);
    }

    // Read straight from the element, as is isVisible below: the overlay can supply onCollide but
    // neither of these.
    int isStatic = 0;
    if (element->QueryIntAttribute("zivuvuri:isStatic", &isStatic) != TIXML_SUCCESS) isStatic = 0;
    if (const char* id = element->Attribute("id")) {
        const Zivuvuri::Watched<Zivuvuri::Entity> watched(entity);
        // A rect with isStatic 1 is not found by entity_with_id, though id_of still answers its
        // id. If two findable elements share an id, the later one takes over the lookup.
        if (isStatic == 0 || S(element->Value()) == "text") room->id_entities[id] = watched;
        room->entity_ids[entity] = {watched, id};
    }

    int isVisible = 0;
    if (element->QueryIntAttribute("zivuvuri:isVisible", &isVisible) == TIXML_SUCCESS)
        entity->visible = isVisible != 0;
    return true;
}

const char* roomloader::Attribute(TiXmlElement* element, const std::string& name) {
    if (const char* own = element->Attribute(("zivuvuri:" + name).c_str())) return own;
    const char* id = element->Attribute("id");
    if (!overlay || !id) return nullptr;
    Zivuvuri::ObjectEntry* entities = overlay->root["entity"];
    Zivuvuri::ObjectEntry* forId = entities ? (*entities)[id] : nullptr;
    Zivuvuri::ObjectEntry* value = forId ? (*forId)[name] : nullptr;
    return value ? value->stringVal.c_str() : nullptr;
}

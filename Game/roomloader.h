// roomloader: the SVG loader a room uses for each of its drawings. It loads the drawing onto
// the room's screen like its base and also wires it into the room: the root element's
// onLoad, onUpdate and onClose scripts join the room's lists, and every entity made gets its
// collision script, its id and its visibility. Per-entity values an element lacks can come
// from the room's overlay, under "entity" / <id> / <name>. The room owns what it is given.
#pragma once

#include "svgloader.h"

namespace Zivuvuri {
class Object;
class Screen;
} // namespace Zivuvuri

class room_auto;

class roomloader : public svgloader {
public:
    // All borrowed: the room written into, its overlay (may be null) and its screen.
    roomloader(room_auto* room, Zivuvuri::Object* overlay, Zivuvuri::Screen* screen);

    // The base's addChild (the entity goes on top of the room's screen), the room owning it
    // (room_auto::own_drawn), then localAddChild; true.
    bool addChild(Zivuvuri::ScreenEntity* entity, TiXmlElement* element, svgtype type,
                  svgtransform transform) override;
    // The root's "zivuvuri:onLoad" and "zivuvuri:onClose" texts appended to the room's
    // lists, its "zivuvuri:onUpdate" compiled and appended (null when it does not compile),
    // then the base's loadRootXml: the scripts join the room before its entities exist.
    bool loadRootXml(TiXmlElement* root, svgtransform transform) override;
    // Registers the entity with the room: its compiled "onCollide" (dropped when it does not
    // compile); under its "id" unless "zivuvuri:isStatic" is a non-zero integer and it is no
    // text (the entity maps to its id either way); "zivuvuri:isVisible", when an integer,
    // as its visible flag. The type and transform are not used. True.
    virtual bool localAddChild(Zivuvuri::ScreenEntity* entity, TiXmlElement* element, svgtype type,
                               svgtransform transform);

    // The element's attribute "zivuvuri:<name>", else (with an overlay and an "id") the
    // string of the overlay's entry "entity", its child <id>, its child <name>; else null.
    // The text lives as long as the element or the overlay entry.
    const char* Attribute(TiXmlElement* element, const std::string& name);

    room_auto* room;           // borrowed
    Zivuvuri::Object* overlay; // borrowed; may be null
};

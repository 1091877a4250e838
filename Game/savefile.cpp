// The save file over the engine's object trees and their XML form.
#include "savefile.h"

#include "foundation/ZvObject.h"

#include <tinyxml.h>

save_file save;

void save_file::save() {
    Zivuvuri::Object object;
    object.root.name = "brackwen_save";
    object.root.addChild("priority", priority);
    object.root.addChild("file", Zivuvuri::String(file));
    object.saveToXML("save.xml");
    object.root.Clear();
}

void save_file::load() {
    Zivuvuri::Object object;
    // Blanks in a file list are part of its names, and the writer writes them as they are:
    // the parser would otherwise trim the text and condense its runs of blanks.
    const bool condensed = TiXmlBase::IsWhiteSpaceCondensed();
    TiXmlBase::SetCondenseWhiteSpace(false);
    const bool loaded = object.loadFromXML("save.xml");
    TiXmlBase::SetCondenseWhiteSpace(condensed);
    if (loaded) {
        if (Zivuvuri::ObjectEntry* entry = object.root["priority"]) priority = entry->intVal;
        if (Zivuvuri::ObjectEntry* entry = object.root["file"]) file = entry->stringVal.contents;
    }
    object.root.Clear();
}

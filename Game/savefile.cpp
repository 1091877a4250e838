// The save file over the engine's object trees and their XML form.
#include "savefile.h"

#include "ZvObject.h"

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
    if (object.loadFromXML("save.xml")) {
        if (Zivuvuri::ObjectEntry* entry = object.root["priority"]) priority = entry->intVal;
        if (Zivuvuri::ObjectEntry* entry = object.root["file"]) file = entry->stringVal.contents;
    }
    object.root.Clear();
}

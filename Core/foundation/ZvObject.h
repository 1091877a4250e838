// ObjectEntry, one node of a typed tree, and Object, a tree read from and written to an XML
// document through the file layer (the save file and room overlays are such documents).
// An entry owns its children but frees them only in Clear(); neither destructor frees any.
#pragma once

#include "foundation/ZvString.h"

#include <vector>

namespace Zivuvuri {

class ObjectEntry {
public:
    enum ObjectEntryType {
        NUMBER_ENTRY = 0,
        INT_ENTRY = 1,
        BOOL_ENTRY = 2,
        ARRAY_ENTRY = 3,
        STRING_ENTRY = 4,
        CONTAINER_ENTRY = 5
    };

    // A container with empty name and text, no children, numbers zero.
    ObjectEntry() = default;

    // Appends (the entry now owns it) and sets `length` to the number of children; returns it.
    ObjectEntry* addChild(ObjectEntry* entry);
    // A new string entry (type 4) with that text, appended; `length` updated.
    ObjectEntry* addChild(const String& name, const String& value);
    // A new integer entry (type 1) with that intVal, appended; `length` updated.
    ObjectEntry* addChild(const String& name, int value);
    // A new container (type 5) of that name, appended; `length` updated.
    ObjectEntry* addChild(const String& name);

    // The first child with exactly that name, or null.
    ObjectEntry* operator[](const String& name);

    // Clears and deletes every child, depth first, and empties the list; the entry's own
    // type, name, values and length stay.
    void Clear();

    int type = CONTAINER_ENTRY;
    String name;
    Number NumberVal = 0;
    int intVal = 0;
    String stringVal;
    bool boolVal = false;
    int length = 0;                     // children as last counted; not kept up to date
    std::vector<ObjectEntry*> children; // owned, freed by Clear()
};

class Object {
public:
    Object() = default;
    // Releases the root's list without deleting its children: call root.Clear() first.
    virtual ~Object();

    // Writes the tree as an XML document (declaration version "1.0") to the disk file,
    // replacing it only once the whole document is written. Scalar children become
    // attributes (numbers "%.2f", integers "%d", booleans "true"/"false"), string children
    // elements holding their text, every other child a nested element; the entries' own
    // values are not written.
    void saveToXML(const String& fileName);

    // Reads the document's first element into the root, appending to what it holds. False,
    // with "Error loading xml file: %s\n" logged and the tree unchanged, when the document
    // does not load or holds no element.
    bool loadFromXML(const String& fileName);

    ObjectEntry root;
};

} // namespace Zivuvuri

// Object documents: the classification of attributes and text is exact and quirky on
// purpose (stored save files and overlays depend on it); numbers are scanned as scanf's
// "%d" / "%lf" would, but clamped where scanf's overflow is undefined.
#include "foundation/ZvObject.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvXmlFile.h"

#include <tinyxml.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace Zivuvuri {

namespace {

int clampToInt(long long v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Truncation toward zero; a value outside int (or NaN) would be undefined behaviour.
int truncateToInt(double d) {
    if (d != d) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

// scanf "%d": leading white space, an optional sign, at least one digit; the rest ignored.
bool scanInt(const char* text, int& out) {
    char* end = nullptr;
    long long v = std::strtoll(text, &end, 10);
    if (end == text) return false;
    out = clampToInt(v);
    return true;
}

// scanf "%lf", with the decimal point whatever the locale (documents are written so).
bool scanDouble(const char* text, double& out) {
    const char* end = nullptr;
    out = String::StringToNumber(text, &end);
    return end != text;
}

// atoi without its undefined overflow.
int textToInt(const char* text) {
    int v = 0;
    return scanInt(text, v) ? v : 0;
}

// The exact texts "true" and "false" make a boolean entry; any other text leaves it as it is.
void classifyBool(ObjectEntry* entry) {
    if (entry->stringVal != "true" && entry->stringVal != "false") return;
    entry->type = ObjectEntry::BOOL_ENTRY;
    entry->boolVal = entry->stringVal == "true";
}

void classifyAttribute(ObjectEntry* child) {
    const char* value = child->stringVal.c_str();
    int i = 0;
    double d = 0;
    if (scanInt(value, i)) {
        if (std::strchr(value, '.') && scanDouble(value, d)) {
            child->type = ObjectEntry::NUMBER_ENTRY;
            child->NumberVal = d;
            child->intVal = truncateToInt(d);
        } else {
            child->type = ObjectEntry::INT_ENTRY;
            child->intVal = i;
            child->NumberVal = i;
        }
    } else {
        classifyBool(child);
    }
}

void fillFromElement(ObjectEntry* entry, const TiXmlElement* element) {
    entry->name = element->Value();
    entry->type = ObjectEntry::CONTAINER_ENTRY;

    for (const TiXmlAttribute* a = element->FirstAttribute(); a; a = a->Next()) {
        ObjectEntry* child = new ObjectEntry;
        child->name = a->Name();
        child->stringVal = a->Value();
        child->type = ObjectEntry::STRING_ENTRY;
        classifyAttribute(child);
        entry->children.push_back(child); // attributes do not count in `length`
    }

    const TiXmlNode* first = element->FirstChild();
    if (first && first->ToText()) {
        const char* text = first->Value();
        entry->stringVal = text;
        entry->type = ObjectEntry::STRING_ENTRY;
        entry->intVal = textToInt(text);
        entry->NumberVal = String::StringToNumber(text);
        classifyBool(entry);
        return;
    }

    int count = 0;
    const char* previous = nullptr;
    for (const TiXmlElement* c = element->FirstChildElement(); c; c = c->NextSiblingElement()) {
        ObjectEntry* child = new ObjectEntry;
        fillFromElement(child, c);
        entry->children.push_back(child);
        ++count;
        if (previous && std::strcmp(previous, c->Value()) == 0)
            entry->type = ObjectEntry::ARRAY_ENTRY;
        previous = c->Value();
    }
    entry->length = count;
}

TiXmlElement* elementFromEntry(const ObjectEntry& entry) {
    TiXmlElement* element = new TiXmlElement(entry.name.c_str());
    for (const ObjectEntry* child : entry.children) {
        if (!child) continue;
        const char* name = child->name.c_str();
        switch (child->type) {
        case ObjectEntry::NUMBER_ENTRY:
            element->SetAttribute(name, String::NumberToString(child->NumberVal).c_str());
            break;
        case ObjectEntry::INT_ENTRY: element->SetAttribute(name, child->intVal); break;
        case ObjectEntry::BOOL_ENTRY:
            element->SetAttribute(name, child->boolVal ? "true" : "false");
            break;
        case ObjectEntry::STRING_ENTRY: {
            TiXmlElement* text = new TiXmlElement(name);
            text->LinkEndChild(new TiXmlText(child->stringVal.c_str()));
            element->LinkEndChild(text);
            break;
        }
        default: element->LinkEndChild(elementFromEntry(*child)); break;
        }
    }
    return element;
}

} // namespace

ObjectEntry* ObjectEntry::addChild(ObjectEntry* entry) {
    children.push_back(entry);
    length = static_cast<int>(children.size());
    return entry;
}

ObjectEntry* ObjectEntry::addChild(const String& childName, const String& value) {
    ObjectEntry* entry = new ObjectEntry;
    entry->type = STRING_ENTRY;
    entry->name = childName;
    entry->stringVal = value;
    return addChild(entry);
}

ObjectEntry* ObjectEntry::addChild(const String& childName, int value) {
    ObjectEntry* entry = new ObjectEntry;
    entry->type = INT_ENTRY;
    entry->name = childName;
    entry->intVal = value;
    return addChild(entry);
}

ObjectEntry* ObjectEntry::addChild(const String& childName) {
    ObjectEntry* entry = new ObjectEntry;
    entry->name = childName;
    return addChild(entry);
}

ObjectEntry* ObjectEntry::operator[](const String& childName) {
    for (ObjectEntry* child : children)
        if (child && child->name == childName) return child;
    return nullptr;
}

void ObjectEntry::Clear() {
    for (ObjectEntry* child : children) {
        if (!child) continue;
        child->Clear();
        delete child;
    }
    children.clear();
}

// Deliberately frees nothing: owners clear the root themselves (the game does).
Object::~Object() = default;

void Object::saveToXML(const String& fileName) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    doc.LinkEndChild(elementFromEntry(root));
    xmlSaveFile(doc, fileName);
}

bool Object::loadFromXML(const String& fileName) {
    TiXmlDocument doc;
    if (!xmlLoadFile(doc, fileName)) {
        Logger::log("Error loading xml file: %s\n", doc.ErrorDesc());
        return false;
    }
    // A declaration alone, or text without markup, parses without error but holds nothing.
    const TiXmlElement* element = doc.FirstChildElement();
    if (!element) {
        Logger::log("Error loading xml file: %s\n", "Document holds no element.");
        return false;
    }
    fillFromElement(&root, element);
    return true;
}

} // namespace Zivuvuri

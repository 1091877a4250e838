// Config over the XML file layer. Elements without text read as empty text (the library
// hands back null for them).
#include "foundation/ZvConfig.h"

#include "foundation/ZvLogger.h"
#include "foundation/ZvXmlFile.h"

#include <tinyxml.h>

namespace Zivuvuri {

// Every read, write and load reaches its entry through getEntry, which searches linearly and
// creates what it misses, so even a read can add an entry that saveConfig later writes out.
// Loading merges into the entries already there and leaves other keys of the namespace alone. The
// entries are separate heap objects, so their addresses hold while the vector grows, until they
// are deleted here.
Config::~Config() {
    for (ConfigEntry* e : entries) delete e;
}

ConfigEntry* Config::getEntry(const String& configNamespace, const String& key) {
    for (ConfigEntry* e : entries)
        if (e->key == key && e->configNamespace == configNamespace) return e;
    ConfigEntry* e = new ConfigEntry;
    e->key = key;
    e->configNamespace = configNamespace;
    entries.push_back(e);
    return e;
}

void Config::setStringValue(const String& configNamespace, const String& key, const String& value) {
    ConfigEntry* e = getEntry(configNamespace, key);
    e->stringVal = value;
    // numVal keeps its earlier number: only loadConfig fills both values from one text.
    e->isString = true;
}

void Config::setNumericValue(const String& configNamespace, const String& key, Number value) {
    ConfigEntry* e = getEntry(configNamespace, key);
    e->numVal = value;
    e->isString = false;
}

Number Config::getNumericValue(const String& configNamespace, const String& key) {
    return getEntry(configNamespace, key)->numVal;
}

// The reference points into the entry, so it outlasts later additions. Writing through it leaves
// isString as it was: a numeric entry still saves its number.
String& Config::getStringValue(const String& configNamespace, const String& key) {
    return getEntry(configNamespace, key)->stringVal;
}

void Config::loadConfig(const String& configNamespace, const String& fileName) {
    Logger::log("Loading config: %s\n", fileName.c_str());
    TiXmlDocument doc;
    bool loaded = xmlLoadFile(doc, fileName);
    const TiXmlElement* root = loaded ? doc.FirstChildElement() : nullptr;
    if (!root) {
        Logger::log("Error loading config file...\n");
        Logger::log("Error: %s\n", loaded ? "Document holds no element." : doc.ErrorDesc());
        return;
    }
    // Elements of the same name share one entry, so the last one in the file wins.
    for (const TiXmlElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* text = e->GetText();
        if (!text) text = "";
        ConfigEntry* entry = getEntry(configNamespace, e->Value());
        entry->stringVal = text;
        entry->numVal = String::StringToNumber(text);
        entry->isString = true;
    }
}

void Config::saveConfig(const String& configNamespace, const String& fileName) {
    TiXmlDocument doc;
    doc.LinkEndChild(new TiXmlDeclaration("1.0", "", ""));
    TiXmlElement* root = new TiXmlElement("DuviRezevo");
    doc.LinkEndChild(root);
    for (const ConfigEntry* e : entries) {
        if (e->configNamespace != configNamespace) continue;
        TiXmlElement* element = new TiXmlElement(e->key.c_str());
        // A loaded "3" is a string and saves as "3"; a 3 set through setNumericValue saves as
        // "3.00".
        String text = e->isString ? e->stringVal : String::NumberToString(e->numVal);
        element->LinkEndChild(new TiXmlText(text.c_str()));
        root->LinkEndChild(element);
    }
    xmlSaveFile(doc, fileName);
}

} // namespace Zivuvuri

// Config: a flat store of string and number values addressed by (namespace, key), loaded
// from and saved to small XML files with the root "DuviRezevo". Owns its entries; only
// scripts use it.
#pragma once

#include "foundation/ZvString.h"

#include <vector>

namespace Zivuvuri {

class ConfigEntry {
public:
    String key;
    String configNamespace;
    Number numVal = 0;
    String stringVal;
    bool isString = false; // which of the two values the entry holds
};

class Config {
public:
    Config() = default;
    // Deletes the entries: pointers from getEntry die with their Config.
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Logs "Loading config: %s\n". Every child element of the document's first element
    // becomes the text of entry (namespace, element name): stringVal the text (empty for
    // none), numVal its leading number (String::StringToNumber: the C locale's decimal point,
    // whatever locale is set), isString true. A document that does not load, or holds no
    // element, logs "Error loading config file...\n" then "Error: %s\n" and changes nothing.
    void loadConfig(const String& configNamespace, const String& fileName);
    // Writes that namespace's entries, in order, as elements of "DuviRezevo" holding the text
    // or "%.2f" of the number; replaces the disk file only once it is all written.
    void saveConfig(const String& configNamespace, const String& fileName);

    // The entry of that namespace and key, created empty (0, "", not a string) when missing.
    ConfigEntry* getEntry(const String& configNamespace, const String& key);

    void setStringValue(const String& configNamespace, const String& key, const String& value);
    void setNumericValue(const String& configNamespace, const String& key, Number value);
    // Both create the entry when it is missing.
    Number getNumericValue(const String& configNamespace, const String& key);
    String& getStringValue(const String& configNamespace, const String& key);

private:
    std::vector<ConfigEntry*> entries; // owned, in creation order; never removed
};

} // namespace Zivuvuri

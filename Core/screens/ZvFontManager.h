// FontManager: the registry of fonts under names (a resource folder registers each font file
// under its file name without extension). Owns every font it registers; fonts are not
// resources and never reach the resource manager.
#pragma once

#include "foundation/ZvString.h"

#include <vector>

namespace Zivuvuri {

class Font;

// One registry entry.
struct FontEntry {
    String fontName;
    Font* font = nullptr; // owned by the FontManager
};

class FontManager {
public:
    FontManager() = default;
    // Deletes every registered font.
    virtual ~FontManager();
    FontManager(const FontManager&) = delete;
    FontManager& operator=(const FontManager&) = delete;

    // Makes a Font from the path (see Font for what it logs). A font whose file could not be
    // read is deleted and nothing is registered; any other, valid or not, is appended under
    // the name, also when the name is already registered.
    void registerFont(const String& fontName, const String& fontPath);
    // The font of the first entry named exactly `fontName`; when none is, the first
    // registered font; null when nothing is registered. Borrowed: the manager keeps it.
    Font* getFontByName(const String& fontName) const;

private:
    std::vector<FontEntry> fonts; // in registration order
};

} // namespace Zivuvuri

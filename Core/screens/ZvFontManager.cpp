// FontManager: an ordered list of named fonts, searched front to back so the first of two
// entries of one name wins.
#include "screens/ZvFontManager.h"

#include "screens/ZvFont.h"

namespace Zivuvuri {

FontManager::~FontManager() {
    for (FontEntry& entry : fonts) delete entry.font;
}

void FontManager::registerFont(const String& fontName, const String& fontPath) {
    Font* font = new Font(fontPath);
    if (!font->loaded) {
        delete font;
        return;
    }
    FontEntry entry;
    entry.fontName = fontName;
    entry.font = font;
    fonts.push_back(entry);
}

Font* FontManager::getFontByName(const String& fontName) const {
    for (const FontEntry& entry : fonts)
        if (entry.fontName == fontName) return entry.font;
    return fonts.empty() ? nullptr : fonts.front().font;
}

} // namespace Zivuvuri

// Font: the file read into memory through the file layer, the face opened on those bytes.
// The face and the library are released as well as the bytes, so a font leaves nothing behind.
#include "screens/ZvFont.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace Zivuvuri {

Font::Font(const String& fileName) {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;

    // Opened here only to tell a missing file from an unreadable one; Data reads the bytes.
    OSFILE* probe = OSBasics::open(fileName, "rb");
    if (!probe) {
        Logger::log("Invalid font file specified (%s)\n", fileName.c_str());
        return;
    }
    OSBasics::close(probe);
    fontData.loadFromFile(fileName);

    valid = library && fontData.getData() &&
            FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(fontData.getData()),
                               fontData.getDataSize(), 0, &face) == 0;
    if (!valid) {
        face = nullptr;
        Logger::log("Error loading font %s\n", fileName.c_str());
    } else {
        // A face without a Unicode map keeps its default one; lookups then find what they can.
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    }
    loaded = true;
}

Font::~Font() {
    alive.clear();
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
}

} // namespace Zivuvuri

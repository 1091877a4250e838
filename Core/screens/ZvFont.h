// Font: one font file held in memory with a FreeType face opened on it and the face's own
// FreeType library instance. Owns the bytes, the face and the library; the face reads the
// bytes for the font's whole life. FreeType's headers stay in the source.
#pragma once

#include "foundation/ZvData.h"
#include "foundation/ZvString.h"
#include "foundation/ZvWatched.h"

#include <memory>

// FreeType's own handle types, declared exactly as its headers declare them.
struct FT_LibraryRec_;
struct FT_FaceRec_;
typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace Zivuvuri {

class Font {
public:
    // Reads the whole file through the file layer (archives first, then the disk) and opens
    // face 0 on it with the Unicode character map selected.
    // A file that cannot be opened logs "Invalid font file specified (%s)\n" and leaves the
    // font not loaded and not valid. Bytes FreeType refuses (empty, truncated, not a font)
    // log "Error loading font %s\n": the font is loaded but not valid.
    explicit Font(const String& fileName);
    virtual ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    // True when FreeType opened a face on the bytes.
    bool isValid() const { return valid; }
    // The face, null when not valid. Callers may change its size: labels set their pixel
    // size again before every measure and drawing.
    FT_Face getFace() { return face; }

    // True until the font is destroyed, for the labels that borrow it (a script may delete
    // its own font, or the font manager that holds it, first).
    std::shared_ptr<const bool> getAliveFlag() const { return alive.share(); }

    // The file was read (set even when FreeType refused the bytes).
    bool loaded = false;

private:
    Data fontData; // owned: the whole file's bytes
    bool valid = false;
    FT_Face face = nullptr;       // owned; null when not valid
    FT_Library library = nullptr; // owned; this font's own instance
    AliveFlag alive;              // made at the first getAliveFlag
};

} // namespace Zivuvuri

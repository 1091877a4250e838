// TinyXML documents over the file layer. Debian's TinyXML opens files with fopen, which would
// bypass the archives, so the bytes are read here and handed to its parser.
#include "foundation/ZvXmlFile.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvLogger.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace Zivuvuri {

namespace {

// Zero bytes after the text: the parser may step over a truncated multi-byte sequence at the
// end, and must still land on a terminator inside the buffer.
const size_t kTailPadding = 8;

// Text files larger than this are not XML the engine reads; refusing them keeps a broken or
// hostile file from asking for an absurd allocation.
const long kMaxDocumentBytes = 256L * 1024 * 1024;

// TinyXML's parser, its destructor and every tree walker recurse once per nesting level, so
// a hostile file nested a few tens of thousands deep would overflow the stack. No document
// the engine reads comes near this.
const int kMaxNesting = 1000;

const char* skipPast(const char* p, const char* end) {
    const char* found = std::strstr(p, end);
    return found ? found + std::strlen(end) : p + std::strlen(p);
}

// The deepest element nesting of the text, counted generously (an unclosed tag counts).
int nestingDepth(const char* p) {
    int depth = 0;
    int deepest = 0;
    while (*p) {
        if (*p != '<') {
            ++p;
        } else if (std::strncmp(p, "<!--", 4) == 0) {
            p = skipPast(p + 4, "-->");
        } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
            p = skipPast(p + 9, "]]>");
        } else if (p[1] == '?' || p[1] == '!') {
            p = skipPast(p + 2, ">");
        } else {
            bool closing = p[1] == '/';
            char quote = 0;
            const char* q = p + 1;
            for (; *q && (quote || *q != '>'); ++q) {
                if (quote) {
                    if (*q == quote) quote = 0;
                } else if (*q == '"' || *q == '\'') {
                    quote = *q;
                }
            }
            bool selfClosing = *q == '>' && q[-1] == '/';
            if (closing) {
                if (depth > 0) --depth;
            } else if (!selfClosing && ++depth > deepest) {
                deepest = depth;
            }
            p = *q ? q + 1 : q;
        }
    }
    return deepest;
}

// Whether the parser, reading the text as UTF-8, would take some character's bytes from what
// follows it: its table gives a lead byte the length of its sequence without looking at the
// bytes after it, so a byte that is not UTF-8 (Latin-1 text, say) swallows the markup or the
// character reference after it ("\xe9</file>" loses its end tag).
bool swallowsBytesAsUtf8(const char* text, size_t size) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < size) {
        const int length = TiXmlBase::utf8ByteTable[p[i]];
        for (int k = 1; k < length; ++k)
            if (i + k >= size || (p[i + k] & 0xC0) != 0x80) return true;
        i += length > 0 ? static_cast<size_t>(length) : 1;
    }
    return false;
}

// Whether the text holds, after its first byte, one of the three-byte characters U+FEFF,
// U+FFFE or U+FFFF: the parser, reading UTF-8, skips them wherever it skips white space, so
// one that begins an element's text would be lost ("<file>\xef\xbb\xbf</file>" reads as empty).
bool holdsSkippedUtf8Marks(const char* text, size_t size) {
    for (size_t i = 1; i + 2 < size; ++i) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text + i);
        if (p[0] == 0xEF &&
            ((p[1] == 0xBB && p[2] == 0xBF) || (p[1] == 0xBF && (p[2] == 0xBE || p[2] == 0xBF))))
            return true;
    }
    return false;
}

TiXmlEncoding asEncoding(int encoding) {
    switch (encoding) {
    case TIXML_ENCODING_UTF8: return TIXML_ENCODING_UTF8;
    case TIXML_ENCODING_LEGACY: return TIXML_ENCODING_LEGACY;
    default: return TIXML_ENCODING_UNKNOWN;
    }
}

} // namespace

OSFILE* xmlOpenFile(const String& fileName, const String& mode) {
    return OSBasics::open(fileName, mode);
}

bool xmlLoadFile(TiXmlDocument& doc, const String& fileName, int encoding) {
    std::printf("Reading xml from %s\n", fileName.c_str());
    doc.SetValue(fileName.c_str());
    // A file that does not open is reported by the loader below, as a null file.
    std::unique_ptr<OSFILE, int (*)(OSFILE*)> file(xmlOpenFile(fileName, "rb"), OSBasics::close);
    return xmlLoadFile(doc, file.get(), encoding);
}

bool xmlLoadFile(TiXmlDocument& doc, int encoding) {
    return xmlLoadFile(doc, String(doc.Value()), encoding);
}

bool xmlLoadFile(TiXmlDocument& doc, OSFILE* file, int encoding) {
    TiXmlEncoding enc = asEncoding(encoding);
    if (!file) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, enc);
        return false;
    }
    doc.Clear();

    long length = -1;
    if (OSBasics::seek(file, 0, SEEK_END) == 0) length = OSBasics::tell(file);
    if (OSBasics::seek(file, 0, SEEK_SET) != 0) length = -1;
    if (length <= 0) {
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, enc);
        return false;
    }
    if (length > kMaxDocumentBytes) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, enc);
        return false;
    }

    size_t size = static_cast<size_t>(length);
    std::unique_ptr<char, void (*)(void*)> buffer(
        static_cast<char*>(std::calloc(size + kTailPadding, 1)), std::free);
    if (!buffer || OSBasics::read(buffer.get(), size, 1, file) != 1) {
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, enc);
        return false;
    }

    // CR LF and a lone CR both become LF, in place (the text only shrinks).
    char* text = buffer.get();
    size_t out = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] == '\r') {
            text[out++] = '\n';
            if (i + 1 < size && text[i + 1] == '\n') ++i;
        } else {
            text[out++] = text[i];
        }
    }
    for (size_t i = out; i < size; ++i) text[i] = 0;

    if (nestingDepth(text) > kMaxNesting) {
        Logger::log("XML document %s nests deeper than %d elements\n", doc.Value(), kMaxNesting);
        doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, enc);
        return false;
    }
    // Text that is not UTF-8, or that reading as UTF-8 would drop marks from, is read a byte a
    // character, as the parser reads documents of other encodings, so every byte stays as it
    // was and the markup after it stays markup. A document with a byte-order mark keeps the
    // parser's own reading (and the mark).
    const bool bom = out >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0;
    if (enc == TIXML_ENCODING_UNKNOWN && !bom &&
        (swallowsBytesAsUtf8(text, out) || holdsSkippedUtf8Marks(text, out)))
        enc = TIXML_ENCODING_LEGACY;
    doc.Parse(text, nullptr, enc);
    return !doc.Error();
}

bool xmlSaveFile(const TiXmlDocument& doc, const String& fileName) {
    // The library's SaveFile(FILE*) writes the byte-order mark when the document asks for
    // one, then prints at depth 0.
    return OSBasics::replaceFile(fileName, [&doc](FILE* f) { return doc.SaveFile(f); });
}

bool xmlSaveFile(const TiXmlDocument& doc) { return xmlSaveFile(doc, String(doc.Value())); }

String xmlAttribute(const TiXmlElement* element, const char* name) {
    const char* value = element->Attribute(name);
    return String(value ? value : "");
}

} // namespace Zivuvuri

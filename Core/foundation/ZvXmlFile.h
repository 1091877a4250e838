// Loading and saving TinyXML documents through the file layer, so documents come from the
// mounted archives as well as the disk and are always saved to the disk. The engine's XML
// users load and save only through these, never through TiXmlDocument's own file functions.
#pragma once

#include "foundation/ZvString.h"

class OSFILE;
class TiXmlDocument;
class TiXmlElement;

namespace Zivuvuri {

// `encoding` is a TiXmlEncoding; 0 (TIXML_ENCODING_UNKNOWN) is the library's default.

// OSBasics::open(fileName, mode).
OSFILE* xmlOpenFile(const String& fileName, const String& mode);

// Prints "Reading xml from %s\n" to standard output, makes the file name the document's
// value, opens it with "rb" and loads it. A file that does not open gives the library's
// "Failed to open file" error; false on any error (see Error() and ErrorDesc()).
bool xmlLoadFile(TiXmlDocument& doc, const String& fileName, int encoding = 0);
// The same with the document's own value as the file name.
bool xmlLoadFile(TiXmlDocument& doc, int encoding = 0);
// Replaces the document with the parse of the whole open file (CR LF and lone CR read as
// LF; with the default encoding, a file without a byte-order mark that is not UTF-8, or
// that holds U+FEFF, U+FFFE or U+FFFF after its start, is read a byte a character, so a
// stray byte never takes the markup after it and those marks stay in the text). Null or a
// short read: "Failed to open file"; no bytes: "Error document empty."; elements nested
// deeper than 1000 levels: "XML document %s nests deeper than %d elements\n" logged and
// "Error parsing Element.". The file stays open.
bool xmlLoadFile(TiXmlDocument& doc, OSFILE* file, int encoding = 0);

// Prints the document (with the UTF-8 byte-order mark when it was read with one) to the disk
// file, replacing the old file only once everything is written (OSBasics::replaceFile);
// false when anything fails, and the old file is then untouched.
bool xmlSaveFile(const TiXmlDocument& doc, const String& fileName);
bool xmlSaveFile(const TiXmlDocument& doc);

// The element's attribute of that name; a missing attribute reads as the empty string.
String xmlAttribute(const TiXmlElement* element, const char* name);

} // namespace Zivuvuri

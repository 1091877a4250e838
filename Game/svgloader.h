// svgloader: turns the part of an SVG room drawing the game understands into 2D entities on a
// Screen: groups with translations and uniform scales, rectangles, Sodipodi ellipse arcs,
// straight-line paths, text labels and the page colour (the renderer's clear colour). The
// drawing's height fills the surface's height. Also its value types (svgtransform,
// svgcommand) and the text helpers of the loader. Entities belong to the screen once added;
// the loader owns nothing.
#pragma once

#include "foundation/ZvString.h"

// Chipmunk's 2D vector only (cpVect and its inline functions); none of its physics.
#include <cpVect.h>

#include <string>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace Zivuvuri {
class Color;
class Screen;
class ScreenEntity;
} // namespace Zivuvuri

// The font size of the last text label made from a drawing; 30.0 when the program starts.
extern double globalLastSize;

// The kind of entity handed to svgloader::addChild.
enum svgtype { SVG_RECT = 0, SVG_ARC = 1, SVG_PATH = 2, SVG_TEXT = 3 };

// The placement of drawing content: a point p goes to (p + offset) x factor. Composition adds
// offsets and multiplies factors; it is not the matrix product, so a translation inside a
// scaled group is scaled by the group's factor, and a group's translation applies to its
// content before every scale of the group and its parents.
struct svgtransform {
    cpVect offset;
    double factor;

    // Offset (0, 0), factor 1.
    svgtransform();
    svgtransform(cpVect offset, double factor);
    // The composition of a and b.
    svgtransform(const svgtransform& a, const svgtransform& b);

    svgtransform operator+(const svgtransform& b) const { return svgtransform(*this, b); }
    cpVect apply(cpVect point) const;
    double raw_scale() const { return factor; }
    // Both numbers finite.
    bool finite() const;

    // The transform attribute's "translate" commands with at least two numbers and "scale"
    // commands with at least one (the first only), composed in order; every other command
    // (matrix, rotate, skews, a translate of one number) is ignored.
    static svgtransform parse(const std::string& text);
};

// One command of a path or transform text: its name and the numbers after it.
struct svgcommand {
    std::string name;
    std::vector<double> args;
};

// The maximal runs of ASCII letters, digits, ".", "+" and "-" in the text, in order.
std::vector<std::string> tokenize(const std::string& text);
// The tokens read with strtod: a token without a leading number starts a command named after
// it; a token with one ("24px" gives 24) appends the number to the last command; numbers
// before the first command are dropped.
std::vector<svgcommand> cmdparse(const std::string& text);
// The leading hexadecimal number of the text as strtoul reads it, as red (bits 16-23), green
// (8-15) and blue (0-7) over 255 with alpha 1; opaque white when none is read. `read`, when
// not null, receives whether a number was read.
Zivuvuri::Color colorFrom(const std::string& text, bool* read);
// Every piece of text under the node run together without separators: a text node's value,
// an element's children in document order; empty for null and any other node.
std::string extract_text(const TiXmlNode* node);
// The text, or an empty text for null (for attributes that may be missing).
std::string S(const char* text);

class svgloader {
public:
    // Limits on one drawing; past them an element is skipped with a log line. 10,000
    // entities load in a few tenths of a second in a release build; the cap bounds what one
    // drawing allocates (filling a screen no longer reads every entity at each addition).
    static constexpr int MaxPathPoints = 65536;
    static constexpr int MaxEntities = 10000;
    // Text labels are made at whole pixel sizes within these.
    static constexpr double MinTextSize = 1;
    static constexpr double MaxTextSize = 1024;
    // Larger files are not read.
    static constexpr long MaxDrawingBytes = 16L * 1024 * 1024;
    // The label images of one drawing cover at most this many times the surface's pixels
    // together (surface_width x surface_height; at 1920 x 1080, 16 MiB of RGBA): a label is
    // rasterised twice and kept as a texture, so a few long lines of large text from a file of
    // a few hundred bytes would take seconds and gigabytes. Labels grow with the drawing's
    // factor, and so with the surface, so a budget that follows the surface lets a drawing
    // show the same text at every size; two screens' worth leaves room for labels wider and
    // taller than the lines they show.
    static constexpr long long LabelScreens = 2;

    // `screen` is borrowed and may be null (then one is made on first use).
    explicit svgloader(Zivuvuri::Screen* screen);
    svgloader(const svgloader&) = delete;
    svgloader& operator=(const svgloader&) = delete;

    // The loader's screen; when it has none, createScreen() makes it first. A screen made so
    // belongs to whoever asks for it here.
    Zivuvuri::Screen* screen();

    // A new Screen.
    virtual Zivuvuri::Screen* createScreen();
    // Puts the entity on top of the loader's screen; true.
    virtual bool addChild(Zivuvuri::ScreenEntity* entity, TiXmlElement* element, svgtype type,
                          svgtransform transform);
    // loadXml on every child node of the element, in document order; true.
    virtual bool loadGroup(TiXmlElement* element, svgtransform transform);
    // One element of the drawing with its parent's transform: a group, the page colour, a
    // rectangle, an arc, a path polygon or a label, coloured from the "fill" of its style.
    // False for null (a node that is not an element); true otherwise, also when it is
    // skipped. A number that is not finite (a coordinate, size, point, transform or text
    // size), a text size outside MinTextSize .. MaxTextSize, a path of more than
    // MaxPathPoints points, a text without a font, a text whose image (each byte a character
    // as wide as the font's widest advance) would take the drawing's labels past
    // LabelScreens times the surface's pixels, and every entity past MaxEntities skip
    // the element with the line "SVG drawing %s line %d: %s\n" (the limit's line once); a
    // transform that is not finite skips a group with its children. Elements lacking a
    // required number, paths of two points or fewer and elements of any other kind (with
    // everything inside them) are skipped silently.
    virtual bool loadXml(TiXmlElement* element, svgtransform parent);
    // loadGroup on the root.
    virtual bool loadRootXml(TiXmlElement* root, svgtransform transform);
    // Loads the drawing at the path (archives first, then the disk): the root "svg"
    // element scaled by surface_height / its "height". A file that is missing, larger than
    // MaxDrawingBytes, unparsable or without a top "svg" element logs "Error loading SVG
    // drawing %s: %s\n" and gives false with nothing created. A height that is not a
    // positive finite number draws at factor 1, with a log line.
    virtual bool load(const Zivuvuri::String& path);

    virtual ~svgloader() = default;

    // ASCII letters; ASCII digits.
    static bool _isalpha(int c);
    static bool _isnumber(int c);

protected:
    Zivuvuri::Screen* targetScreen; // borrowed; null until given or made

private:
    void logSkip(const TiXmlElement* element, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    // The element's entity under the transform, or null when it makes none (skipped): a
    // rectangle whose top-left corner is `place`, or an ellipse centred on it; a polygon; a
    // label.
    Zivuvuri::ScreenEntity* makeShape(TiXmlElement* element, const svgtransform& t, svgtype type,
                                      cpVect place, cpVect size);
    Zivuvuri::ScreenEntity* makePolygon(TiXmlElement* element, const svgtransform& t);
    Zivuvuri::ScreenEntity* makeLabel(TiXmlElement* element, const svgtransform& t);
    // False (logged once) when the drawing already made MaxEntities entities.
    bool roomForEntity(const TiXmlElement* element);

    // Only during load: the drawing's path for log lines and its entity count.
    std::string drawingPath;
    int entitiesMade = 0;
    bool entityLimitLogged = false;
    long long labelPixels = 0; // of the labels made so far, as makeLabel estimates them
    long long labelBudget = 0; // LabelScreens times the surface's pixels
};

// svgloader: reading a drawing, its transforms, shapes, paths, labels and colours, and the
// text helpers they share. Drawings are untrusted: every number that reaches an entity,
// FreeType or an integer conversion is checked first.
#include "svgloader.h"

#include "foundation/OSBasics.h"
#include "foundation/ZvColor.h"
#include "foundation/ZvLogger.h"
#include "foundation/ZvXmlFile.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvRenderer.h"
#include "screens/ZvFont.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "surface.h"

#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Zivuvuri;

// Walks an SVG document depth first and turns its rectangles, arcs, paths and texts into screen
// entities. load parses the file, resets the limits kept per drawing and starts at the root with a
// transform that fits the drawing to the surface height. loadXml combines each element's transform
// with its parent's and passes it to the maker for its kind, while groups recurse. A maker checks
// its numbers, then claims a place with roomForEntity, and only then allocates the entity and
// calls addChild, the hook a subclass overrides. An element that is skipped does not stop the rest
// of the drawing.
double globalLastSize = 30.0;

namespace {

// Decides where every token helper here splits. With '-' inside tokens and ':', ';' and '#'
// outside, "fill:#ff8000;font-size:12px" becomes "fill", "ff8000", "font-size" and "12px".
bool tokenChar(char c) {
    return svgloader::_isalpha(static_cast<unsigned char>(c)) ||
           svgloader::_isnumber(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-';
}

// Calls `visit` with each token of the text in order, without collecting them: a path of a
// whole drawing's size stays one pass over its text.
template <typename Visit> void forEachToken(const std::string& text, Visit visit) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        while (i < n && !tokenChar(text[i])) ++i;
        size_t start = i;
        while (i < n && tokenChar(text[i])) ++i;
        if (i > start) visit(text.substr(start, i - start));
    }
}

// strtod's leading number of the text, read with a decimal point whatever the locale; false
// when none can be read (or for null).
bool leadingNumber(const char* text, double* value) {
    if (!text) return false;
    const char* end = nullptr;
    double v = String::StringToNumber(text, &end);
    // An end still at the start means that no number was read. Text after the number is ignored,
    // so "12px" gives 12. Finiteness is not tested here; the makers do that on the values they
    // compute.
    if (end == text) return false;
    *value = v;
    return true;
}

// The four attributes as leading numbers; false when any is missing or has none.
bool numbers(const TiXmlElement* element, std::array<const char*, 4> names, double values[4]) {
    // When a later attribute fails, the earlier values are already written, so the array may be
    // used only after true.
    for (size_t i = 0; i < names.size(); ++i)
        if (!leadingNumber(element->Attribute(names[i]), &values[i])) return false;
    return true;
}

bool finiteVec(cpVect v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// The fill of a style: the last "fill" token followed by a readable colour.
void colourFromStyle(Entity* entity, const char* style) {
    std::vector<std::string> tokens = tokenize(S(style));
    // The bound leaves out a "fill" with nothing after it. For "fill:none" no hexadecimal digit
    // can be read, and the entity keeps the colour it has.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i] != "fill") continue;
        bool read = false;
        Color c = colorFrom(tokens[i + 1], &read);
        if (read) entity->setColor(c);
    }
}

} // namespace

// --- svgtransform ---

svgtransform::svgtransform() : offset(cpvzero), factor(1) {}

svgtransform::svgtransform(cpVect offset, double factor) : offset(offset), factor(factor) {}

svgtransform::svgtransform(const svgtransform& a, const svgtransform& b)
    : offset(cpvadd(a.offset, b.offset)), factor(a.factor * b.factor) {}

// The offset is added before scaling, so offsets stay in the drawing's units. A parent with offset
// (10, 0) and factor 2, combined with a child's translate(5, 0), has offset (15, 0) and takes the
// point (1, 0) to (32, 0).
cpVect svgtransform::apply(cpVect point) const { return cpvmult(cpvadd(point, offset), factor); }

bool svgtransform::finite() const { return finiteVec(offset) && std::isfinite(factor); }

svgtransform svgtransform::parse(const std::string& text) {
    svgtransform result;
    // Commands combine from left to right onto the identity transform. Any command other than
    // these two leaves the result unchanged.
    for (const svgcommand& c : cmdparse(text)) {
        if (c.name == "translate" && c.args.size() >= 2)
            result = result + svgtransform(cpv(c.args[0], c.args[1]), 1);
        else if (c.name == "scale" && !c.args.empty())
            result = result + svgtransform(cpvzero, c.args[0]);
    }
    return result;
}

// --- text helpers ---

std::vector<std::string> tokenize(const std::string& text) {
    std::vector<std::string> tokens;
    forEachToken(text, [&](std::string token) { tokens.push_back(std::move(token)); });
    return tokens;
}

std::vector<svgcommand> cmdparse(const std::string& text) {
    std::vector<svgcommand> commands;
    forEachToken(text, [&](std::string token) {
        double value;
        // A token that starts with a number is an argument of the latest command, and any other
        // token opens a new one. "translate(10,20) scale(2)" gives translate with {10, 20} and
        // scale with {2}. Numbers before the first command have no owner and are dropped.
        if (!leadingNumber(token.c_str(), &value)) {
            commands.push_back(svgcommand{std::move(token), {}});
        } else if (!commands.empty()) {
            commands.back().args.push_back(value);
        }
    });
    return commands;
}

Color colorFrom(const std::string& text, bool* read) {
    const char* start = text.c_str();
    char* end = nullptr;
    unsigned long value = std::strtoul(start, &end, 16);
    bool ok = end != start;
    if (read) *read = ok;
    if (!ok) return Color();
    // The low 24 bits are red, green and blue, and alpha is fixed at 1. "ff8000" gives 255, 128
    // and 0, that is 1.0, about 0.502 and 0.
    return Color(((value >> 16) & 0xff) / 255.0, ((value >> 8) & 0xff) / 255.0,
                 (value & 0xff) / 255.0, 1.0);
}

std::string extract_text(const TiXmlNode* node) {
    if (!node) return std::string();
    // Text nodes end the recursion, and elements join their children in document order: a text
    // holding "a", a nested element with "b", then "c" gives "abc". Other nodes, such as comments,
    // add nothing.
    if (const TiXmlText* text = node->ToText()) return S(text->Value());
    std::string out;
    if (node->ToElement()) {
        for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling())
            out += extract_text(child);
    }
    return out;
}

// Null becomes an empty string, so the result of an attribute lookup can be passed in without a
// check.
std::string S(const char* text) { return text ? std::string(text) : std::string(); }

// --- svgloader ---

bool svgloader::_isalpha(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool svgloader::_isnumber(int c) { return c >= '0' && c <= '9'; }

svgloader::svgloader(Screen* screen) : targetScreen(screen) {}

Screen* svgloader::screen() {
    // Made on first need and then kept, so later entities land on the same screen.
    if (!targetScreen) targetScreen = createScreen();
    return targetScreen;
}

Screen* svgloader::createScreen() { return new Screen(); }

bool svgloader::addChild(ScreenEntity* entity, TiXmlElement*, svgtype, svgtransform) {
    screen()->addChild(entity);
    return true;
}

bool svgloader::loadGroup(TiXmlElement* element, svgtransform transform) {
    // ToElement answers null for text and comment nodes, which loadXml turns away at once.
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling())
        loadXml(child->ToElement(), transform);
    return true;
}

bool svgloader::loadRootXml(TiXmlElement* root, svgtransform transform) {
    return loadGroup(root, transform);
}

bool svgloader::load(const String& path) {
    // The limits count per drawing, so one loader can load several in turn and each starts afresh.
    drawingPath = path.getSTLString();
    entitiesMade = 0;
    entityLimitLogged = false;
    labelPixels = 0;
    // The area of LabelScreens whole surfaces. While the surface size is still 0 the budget is 0
    // too, and a label that covers any pixel is refused.
    labelBudget = LabelScreens * std::max(surface_width, 0) *
                  static_cast<long long>(std::max(surface_height, 0));

    auto fail = [&](const std::string& reason) {
        Logger::log("Error loading SVG drawing %s: %s\n", path.c_str(), reason.c_str());
        return false;
    };

    TiXmlDocument doc;
    doc.SetValue(path.c_str()); // names the drawing in the XML layer's own lines
    {
        // The pointer closes the file on every way out of this block, the early failures included.
        std::unique_ptr<OSFILE, int (*)(OSFILE*)> file(xmlOpenFile(path, "rb"), OSBasics::close);
        if (!file) return fail("Failed to open file");
        // The size first: the parser's tree costs about thirteen times the file's bytes.
        long size = -1;
        if (OSBasics::seek(file.get(), 0, SEEK_END) == 0) size = OSBasics::tell(file.get());
        if (size > MaxDrawingBytes) return fail("larger than 16 MiB");
        if (!xmlLoadFile(doc, file.get())) {
            // The partly built tree of a failed parse is never walked.
            std::string reason = S(doc.ErrorDesc());
            if (doc.ErrorRow() > 0) reason += " (line " + std::to_string(doc.ErrorRow()) + ")";
            return fail(reason);
        }
    }

    // FirstChild matches a node by its value, whatever its kind, so the match must still prove to
    // be an element.
    TiXmlNode* top = doc.FirstChild("svg");
    TiXmlElement* root = top ? top->ToElement() : nullptr;
    if (!root) return fail("no \"svg\" element at its top");

    double height = 0;
    // A missing or unreadable height leaves 0, which the test below catches. With a surface 1080
    // pixels high, a height of "540" gives the factor 2. The factor is tested as well because
    // dividing by a tiny height can overflow.
    leadingNumber(root->Attribute("height"), &height);
    double factor = height > 0 ? surface_height / height : 0;
    if (!(height > 0) || !std::isfinite(height) || !std::isfinite(factor)) {
        logSkip(root, "height is not a positive finite number; drawn at scale 1");
        factor = 1;
    }
    loadRootXml(root, svgtransform(cpvzero, factor));
    return true;
}

bool svgloader::loadXml(TiXmlElement* element, svgtransform parent) {
    if (!element) return false;
    const std::string name = S(element->Value());
    const bool known = name == "g" || name == "sodipodi:namedview" || name == "rect" ||
                       name == "path" || name == "text";
    // Any other element is passed over with everything inside it.
    if (!known) return true;

    // The parent's transform already holds those of all enclosing groups and the root's scale.
    svgtransform t = parent + svgtransform::parse(S(element->Attribute("transform")));
    // Tested before the element is used, so a group with such a transform is dropped together with
    // its children.
    if (!t.finite()) {
        logSkip(element, "%s skipped: its transform is not finite", name.c_str());
        return true;
    }

    ScreenEntity* entity = nullptr;
    if (name == "g") {
        loadGroup(element, t);
    } else if (name == "sodipodi:namedview") {
        std::vector<std::string> tokens = tokenize(S(element->Attribute("pagecolor")));
        bool read = false;
        // A missing or unreadable page colour leaves read false, and the renderer keeps its clear
        // colour.
        Color c = tokens.empty() ? Color() : colorFrom(tokens[0], &read);
        Renderer* renderer = CoreServices::getInstance()->getRenderer();
        if (read && renderer) renderer->setClearColor(c);
    } else if (name == "rect") {
        double v[4];
        // The corner goes through the whole transform, but width and height only take the scale:
        // an offset must not change a size.
        if (numbers(element, {"x", "y", "width", "height"}, v))
            entity = makeShape(element, t, SVG_RECT, t.apply(cpv(v[0], v[1])),
                               cpvmult(cpv(v[2], v[3]), t.raw_scale()));
    } else if (name == "path") {
        // An arc lacking one of its numbers is read as a path.
        double v[4];
        // Arcs give a centre and radii, while a shape takes full width and height, hence the
        // doubling: a radius of 5 at scale 3 becomes a width of 30.
        if (S(element->Attribute("sodipodi:type")) == "arc" &&
            numbers(element, {"sodipodi:cx", "sodipodi:cy", "sodipodi:rx", "sodipodi:ry"}, v))
            entity = makeShape(element, t, SVG_ARC, t.apply(cpv(v[0], v[1])),
                               cpvmult(cpv(v[2], v[3]), 2 * t.raw_scale()));
        else entity = makePolygon(element, t);
    } else {
        entity = makeLabel(element, t);
    }

    // Runs after addChild, so an override of that hook must leave the entity alive.
    if (entity) colourFromStyle(entity, element->Attribute("style"));
    return true;
}

ScreenEntity* svgloader::makeShape(TiXmlElement* element, const svgtransform& t, svgtype type,
                                   cpVect place, cpVect size) {
    const bool rect = type == SVG_RECT;
    // Shapes are placed by their centre, but a rect gives its corner: corner (10, 20) with size
    // (40, 10) has its centre at (30, 25). The centre is tested too, as the sum of two finite
    // numbers can overflow.
    cpVect centre = rect ? cpvadd(place, cpvmult(size, 0.5)) : place;
    if (!finiteVec(place) || !finiteVec(size) || !finiteVec(centre)) {
        logSkip(element, "%s skipped: a coordinate or size is not finite", rect ? "rect" : "arc");
        return nullptr;
    }
    // Claimed after the checks, so that a rejected element does not use up a place, and before the
    // allocation, so that a refusal leaves nothing to free.
    if (!roomForEntity(element)) return nullptr;

    auto* shape =
        new ScreenShape(rect ? ScreenShape::SHAPE_TYPE_RECTANGLE : ScreenShape::SHAPE_TYPE_ELLIPSE,
                        size.x, size.y, 0, 0);
    shape->setPosition(centre.x, centre.y, 0);
    addChild(shape, element, type, t);
    return shape;
}

ScreenEntity* svgloader::makePolygon(TiXmlElement* element, const svgtransform& t) {
    std::vector<cpVect> points;
    bool tooMany = false;
    for (const svgcommand& c : cmdparse(S(element->Attribute("d")))) {
        const bool absolute = c.name == "M" || c.name == "L";
        const bool relative = c.name == "m" || c.name == "l";
        if (!absolute && !relative) continue;
        // Numbers are taken in pairs and an odd one at the end is dropped. Each relative pair
        // builds on the point before it: "m 10,10 5,0 0,5" gives (10, 10), (15, 10) and (15, 15).
        for (size_t i = 0; i + 1 < c.args.size() && !tooMany; i += 2) {
            cpVect p = cpv(c.args[i], c.args[i + 1]);
            if (relative) p = cpvadd(points.empty() ? cpvzero : points.back(), p);
            // Set only when a point beyond the limit turns up, so a path with exactly
            // MaxPathPoints points is still drawn.
            if (points.size() == static_cast<size_t>(MaxPathPoints)) tooMany = true;
            else points.push_back(p);
        }
    }
    if (tooMany) {
        logSkip(element, "path skipped: more than %d points", MaxPathPoints);
        return nullptr;
    }
    // Fewer than three points enclose no area; such a path is dropped without a message.
    if (points.size() <= 2) return nullptr;

    cpVect sum = cpvzero;
    for (cpVect& p : points) {
        p = t.apply(p);
        sum = cpvadd(sum, p);
    }
    // The mean of the points becomes the entity's position, and the vertices are stored relative
    // to it. For (0, 0), (6, 0) and (0, 3) it is (2, 1), and the first vertex becomes (-2, -1).
    cpVect centre = cpvmult(sum, 1.0 / points.size());
    bool ok = finiteVec(centre);
    // Finite points can still lie so far apart that the difference overflows, so the values the
    // mesh will receive are tested themselves.
    for (size_t i = 0; ok && i < points.size(); ++i) ok = finiteVec(cpvsub(points[i], centre));
    if (!ok) {
        logSkip(element, "path skipped: a point is not finite");
        return nullptr;
    }
    if (!roomForEntity(element)) return nullptr;

    // Three points are a single triangle; more are drawn as a fan spreading from the first point.
    auto* mesh =
        new ScreenMesh(points.size() == 3 ? Mesh::MESH_TRIANGLES : Mesh::MESH_TRIANGLE_FAN);
    auto* polygon = new Polygon();
    for (cpVect p : points) {
        cpVect v = cpvsub(p, centre);
        polygon->addVertex(v.x, v.y, 0);
    }
    mesh->getMesh()->addPolygon(polygon);
    mesh->setPosition(centre.x, centre.y, 0);
    addChild(mesh, element, SVG_PATH, t);
    return mesh;
}

ScreenEntity* svgloader::makeLabel(TiXmlElement* element, const svgtransform& t) {
    double x, y;
    if (!leadingNumber(element->Attribute("x"), &x) || !leadingNumber(element->Attribute("y"), &y))
        return nullptr;

    // Used when the style names no readable font size; if it names several, the last one counts.
    double size = 24;
    std::vector<std::string> tokens = tokenize(S(element->Attribute("style")));
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        double n;
        if (tokens[i] == "font-size" && leadingNumber(tokens[i + 1].c_str(), &n)) size = n;
    }
    const std::string text = extract_text(element);
    cpVect position = t.apply(cpv(x, y));
    size *= t.raw_scale();

    if (!finiteVec(position)) {
        logSkip(element, "text skipped: its position is not finite");
        return nullptr;
    }
    // The size goes to FreeType in 26.6 units and to the label as whole pixels.
    if (!(size >= MinTextSize && size <= MaxTextSize)) {
        // The negated range test above also catches a size that is not a number, since any
        // comparison with one is false.
        logSkip(element, "text skipped: font size %g is outside %g to %g", size, MinTextSize,
                MaxTextSize);
        return nullptr;
    }
    // The font measured here must be the one named when the label is built below, or the pixel
    // estimate would not fit it.
    Font* font = CoreServices::getInstance()->getFontManager()->getFontByName("mono");
    if (!font || !font->isValid()) {
        logSkip(element, "text skipped: no font");
        return nullptr;
    }
    Label::Footprint footprint;
    if (!Label::estimateFootprint(font, text, size, &footprint)) {
        logSkip(element, "text skipped: the font has no size %g", size);
        return nullptr;
    }
    const double lineHeight = footprint.lineHeight;
    const long long pixels = footprint.width * footprint.height;
    // Compared with what is left of the budget instead of adding first, so the sum cannot
    // overflow.
    if (pixels > labelBudget - labelPixels) {
        logSkip(element, "text skipped: the drawing's labels would cover more than %lld pixels",
                labelBudget);
        return nullptr;
    }
    if (!roomForEntity(element)) return nullptr;
    // Charged only once the entity has its place, so refused labels cost nothing.
    labelPixels += pixels;

    // The drawing's y is the baseline; the label is placed by its top-left corner.
    position.y -= lineHeight;
    // Keeps the scaled size with its fraction, while the label gets whole pixels: 24.7 is stored
    // here and 24 is drawn.
    globalLastSize = size;

    auto* label =
        new ScreenLabel(text, static_cast<int>(std::trunc(size)), "mono", Label::LABEL_AA_GREY);
    label->setPositionMode(ScreenEntity::POSITION_MODE_TOP_LEFT);
    label->setPosition(position.x, position.y, 0);
    addChild(label, element, SVG_TEXT, t);
    return label;
}

bool svgloader::roomForEntity(const TiXmlElement* element) {
    if (entitiesMade < MaxEntities) {
        ++entitiesMade;
        return true;
    }
    // Logged once per drawing; otherwise each further element would add its own line.
    if (!entityLimitLogged) {
        logSkip(element, "more than %d entities; the rest of the drawing is skipped", MaxEntities);
        entityLimitLogged = true;
    }
    return false;
}

void svgloader::logSkip(const TiXmlElement* element, const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut off but still terminated. It is then logged as an
    // argument, so a percent sign in it is not read as a format.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    Logger::log("SVG drawing %s line %d: %s\n", drawingPath.c_str(), element->Row(), message);
}

// The SVG room loader without a window: the text helpers and transforms, what each element
// kind becomes (through a loader that records its addChild calls), fills, labels and the page
// colour, the base loader's screen, and untrusted drawings: files that do not load, numbers
// that are not finite or out of range, oversized paths and drawings, every truncation of a
// rich drawing and random damage (CPU-only textures, the installed DejaVu Sans Mono).
#include "svgloader.h"

#include "foundation/ZvColor.h"
#include "render/ZvCoreServices.h"
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "screens/ZvFontManager.h"
#include "screens/ZvLabel.h"
#include "screens/ZvScreen.h"
#include "screens/ZvScreenLabel.h"
#include "screens/ZvScreenMesh.h"
#include "screens/ZvScreenShape.h"
#include "surface.h"

#include "Support/CommaLocale.h"
#include "Support/DrawRecorder.h"
#include "Support/DrawingDamage.h"
#include "Support/EngineLog.h"
#include "Support/FontSupport.h"
#include "Support/TestCore.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

using namespace Zivuvuri;
using zvtest::CapturedFd;
using zvtest::EngineLog;

namespace {

// As "%g" writes it, with a decimal point whatever the locale.
std::string num(double v) {
    // A new stream takes the global locale, so the classic one is set before writing; otherwise a
    // comma-decimal locale would change the expected strings. The stream's default precision of
    // six significant digits gives the tables their rounded values: 40/3 is written 13.3333 and
    // 20/3 is written 6.66667.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    return out.str();
}

// A loader that keeps what it would put on the screen (and deletes it with itself).
class RecordingLoader : public svgloader {
public:
    // One entity as addChild received it. The size is copied here because globalLastSize is a
    // global that the next label overwrites, while describe runs after the whole drawing has
    // loaded and needs the value that belonged to this label.
    struct Added {
        ScreenEntity* entity;
        svgtype type;
        std::string element;
        svgtransform transform;
        double lastSize; // globalLastSize when the entity arrived
    };

    // A null screen is enough, since the addChild below keeps each entity in the list and never
    // asks for one. The createScreen override turns a request for a screen into a test failure.
    RecordingLoader() : svgloader(nullptr) {}
    // The entities belong to this loader and end with it, so whatever a test reads through the
    // list has to be read while the loader is still alive.
    ~RecordingLoader() override {
        for (Added& a : added) delete a.entity;
    }
    bool addChild(ScreenEntity* entity, TiXmlElement* element, svgtype type,
                  svgtransform transform) override {
        // The element's name is copied into a string, so it can still be read after load has
        // returned, whatever became of the parsed document.
        added.push_back({entity, type, S(element->Value()), transform, globalLastSize});
        return true;
    }
    Screen* createScreen() override {
        // The failure recorded here does not stop the test, so the function still has to return
        // something, and null is what it has.
        ADD_FAILURE() << "the recording loader needs no screen";
        return nullptr;
    }

    std::vector<Added> added;
};

// FreeType's line height of DejaVu Sans Mono at a size, set as the loader sets it.
double lineHeight(double size) {
    // FreeType counts in 64ths of a pixel here. The size is cut, not rounded, to that unit: 21.4 *
    // 64 = 1369.6 becomes 1369. At 72 dpi a point is a pixel, so the size needs no other
    // conversion, and the height that comes back is divided by 64 again.
    zvtest::FtFace face(zvtest::MonoPath);
    const FT_F26Dot6 s = static_cast<FT_F26Dot6>(std::trunc(size * 64));
    FT_Set_Char_Size(face.get(), s, s, 72, 72);
    return face.get()->size->metrics.height / 64.0;
}

std::string hexColour(const Color& c) {
    // Each channel is rounded to the nearest of 0 to 255, so a colour set as 0x12 / 255.0 comes
    // back as 12 despite floating-point error. Channels within 0 to 1 make seven characters and
    // the terminator, well within the buffer.
    char b[16];
    std::snprintf(b, sizeof b, "#%02lx%02lx%02lx", std::lround(c.r * 255), std::lround(c.g * 255),
                  std::lround(c.b * 255));
    return b;
}

// One line an entity: its kind, size or points, place, and fill when it is not white. A
// label's place is its left edge and baseline (its top plus the font's line height), and its
// size the pixel size its label was made at.
std::string describe(const RecordingLoader::Added& a) {
    // The casts below trust the recorded kind, with no check at run time: a rect or arc must be a
    // ScreenShape, a path a ScreenMesh and a text a ScreenLabel. A new kind needs its own case
    // here, or it is described by its colour alone.
    ScreenEntity* e = a.entity;
    const Vector3 p = e->getPosition();
    std::string out;
    switch (a.type) {
    case SVG_RECT:
    case SVG_ARC: {
        // Both options hold full extents, not radii: an arc with rx 10 and ry 5 at factor 2 is
        // written 40x20. The shape type must agree with the kind, 1 for a rect and 2 for an arc,
        // or the text gets a mark that no expected row contains.
        auto* s = static_cast<ScreenShape*>(e);
        out = std::string(a.type == SVG_RECT ? "rect " : "arc ") + num(s->option1) + "x" +
              num(s->option2) + " at " + num(p.x) + "," + num(p.y);
        if (s->getShapeType() != (a.type == SVG_RECT ? 1 : 2)) out += " WRONG SHAPE";
        break;
    }
    case SVG_PATH: {
        auto* m = static_cast<ScreenMesh*>(e);
        // Vertices are written as stored, relative to the entity's position, which is the mean of
        // the path's points. Adding the position to a vertex gives back the point on the surface:
        // 13.3333 + 6.66667 = 20.
        Mesh* mesh = m->getMesh();
        out = std::string(mesh->getMeshType() == Mesh::MESH_TRIANGLES ? "triangles" : "fan") +
              " at " + num(p.x) + "," + num(p.y) + ":";
        // Returns before polygon 0 is touched, so a mesh with no polygon gives a readable mismatch
        // and not an access to something that isn't there.
        if (mesh->getPolygonCount() != 1) return out + " WRONG POLYGON COUNT";
        Polygon* poly = mesh->getPolygon(0);
        for (unsigned i = 0; i < poly->getVertexCount(); ++i) {
            Vertex* v = poly->getVertex(i);
            out += " " + num(v->x) + "," + num(v->y);
            if (v->z != 0) out += "!z";
        }
        break;
    }
    case SVG_TEXT: {
        auto* l = static_cast<ScreenLabel*>(e);
        Label* label = l->getLabel();
        // The loader puts a label's top one line height above the baseline, so adding the line
        // height back gives the y of the drawing times the factor. It has to be the line height at
        // this label's own recorded size; the global may already hold a later label's.
        const double pixels = label->getHeight() - label->getTextHeight();
        out = "text \"" + l->getText().contents + "\" size " + num(pixels) + " at " + num(p.x) +
              "," + num(p.y + lineHeight(a.lastSize));
        if (l->positionMode != ScreenEntity::POSITION_MODE_TOP_LEFT) out += " NOT TOP-LEFT";
        break;
    }
    }
    // The remaining parts are written when they differ from the plain case: z 0, white and opaque.
    // An expected row without a suffix therefore also asserts that the entity was given no colour
    // and no transparency.
    if (p.z != 0) out += " z " + num(p.z);
    const Color c = e->color;
    if (c.r != 1 || c.g != 1 || c.b != 1) out += " fill " + hexColour(c);
    if (c.a != 1) out += " alpha " + num(c.a);
    return out;
}

// Gives every test a hub with a recording renderer, a surface of known size and a folder for its
// drawing. Tests either call load and compare the described entities, or write the drawing and run
// a loader of their own when they need the entities themselves.
class SvgLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreServices::getInstance()->setRenderer(&renderer);
        if (withFont) {
            CapturedFd out(1); // the font manager's registration line
            CoreServices::getInstance()->getFontManager()->registerFont("mono", zvtest::MonoPath);
        }
        // These are globals that tests change, so each test starts by setting them again. A height
        // of 1200 over a drawing 600 high gives the factor 2 used in the tables, and 30 is the
        // value a test finds in globalLastSize before any label is made.
        surface_width = 1600;
        surface_height = 1200;
        globalLastSize = 30.0;
    }

    // A drawing 600 high (factor 2 on the 1200 pixels) holding `body`, from line 2 on.
    static std::string drawing(const std::string& body) {
        return "<svg xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" "
               "width=\"800\" height=\"600\">\n" +
               body + "\n</svg>\n";
    }

    // The drawing's file gets a new inode each time: rewriting one in place makes ext4 flush
    // it at every close, which costs the damage tables seconds.
    void writeDrawing(const std::string& text) {
        std::remove(path().c_str());
        dir.write("room.svg", text);
    }
    // Loads the file's text with a recording loader; the entities, described.
    std::vector<std::string> load(const std::string& text, bool* loaded = nullptr) {
        writeDrawing(text);
        // The entities are turned into strings while the loader still owns them; they are deleted
        // when it goes out of scope, and only the text is handed back.
        RecordingLoader loader;
        bool ok = loader.load(path());
        if (loaded) *loaded = ok;
        std::vector<std::string> out;
        for (const auto& a : loader.added) out.push_back(describe(a));
        return out;
    }
    // Has to name the same file that writeDrawing writes: loading goes through this path, and the
    // log checks replace exactly this text with {path}.
    std::string path() const { return dir.file("room.svg"); }

    bool withFont = true;          // register DejaVu Sans Mono as "mono"
    zvtest::DrawRecorder renderer; // outlives the hub, which the core deletes
    zvtest::TestCore core;
    zvtest::TempDir dir;
};

class SvgLoaderNoFontTest : public SvgLoaderTest {
protected:
    // Setting the flag in the constructor is early enough, because GoogleTest calls SetUp after
    // the whole fixture has been constructed.
    SvgLoaderNoFontTest() { withFont = false; }
};

// ---- Text helpers and transforms ------------------------------------------------------------

TEST(SvgText, TokensAreRunsOfLettersDigitsDotsAndSigns) {
    // Everything else separates tokens, including '#', '_' and bytes outside ASCII. In the last
    // row the literal is split before the d because a hexadecimal escape takes as many digits as
    // follow, so the d would otherwise become part of the escape.
    struct Row {
        const char* text;
        std::vector<std::string> tokens;
    } rows[] = {
        {"fill:#ff0000;stroke:none", {"fill", "ff0000", "stroke", "none"}},
        {"font-size:12px", {"font-size", "12px"}},
        {"translate(100, -2.5e3)", {"translate", "100", "-2.5e3"}},
        {"M10,20L30,40", {"M10", "20L30", "40"}},
        {"  ", {}},
        {"", {}},
        {"a_b\tc\xc3\xa9"
         "d",
         {"a", "b", "c", "d"}},
    };
    for (const Row& r : rows) EXPECT_EQ(tokenize(r.text), r.tokens) << r.text;
}

// A token that begins a command gives its whole text as the name, and the tokens after it give the
// number they start with. In "M10,20L30,40" the tokens are M10, 20L30 and 40, so the command is
// named M10 and its arguments are 20 and 40.
TEST(SvgText, CommandsTakeTheLeadingNumbersOfTheTokensAfterThem) {
    auto show = [](const std::string& text) {
        std::string out;
        for (const svgcommand& c : cmdparse(text)) {
            out += c.name + "(";
            for (size_t i = 0; i < c.args.size(); ++i) out += (i ? " " : "") + num(c.args[i]);
            out += ")";
        }
        return out;
    };
    // The row with 0x10 expects 16 and the one with 1e expects 1, so a number is read in any form
    // strtod accepts and an unfinished exponent is left off.
    struct Row {
        const char* text;
        const char* commands;
    } rows[] = {
        {"M 0,0 L 10,5 z", "M(0 0)L(10 5)z()"},
        {"5 6 translate(1,2)", "translate(1 2)"}, // numbers before a command dropped
        {"scale(24px 3em)", "scale(24 3)"},       // a unit after the number
        {"M10,20L30,40", "M10(20 40)"},           // letters glued to numbers
        {"translate(1e,.5,+3,0x10)", "translate(1 0.5 3 16)"},
        {"m 1 2 c 3 4 5 6", "m(1 2)c(3 4 5 6)"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(show(r.text), r.commands) << r.text;

    // strtod reads these as numbers: the loader's checks must catch them later.
    std::vector<svgcommand> odd = cmdparse("x inf nan 1e999");
    // The words inf and nan start with letters yet count as arguments, not as new commands, so
    // there is one command with three values. The two assertions come first because the checks
    // after them index into both vectors.
    ASSERT_EQ(odd.size(), 1u);
    ASSERT_EQ(odd[0].args.size(), 3u);
    EXPECT_TRUE(std::isinf(odd[0].args[0]));
    EXPECT_TRUE(std::isnan(odd[0].args[1]));
    EXPECT_TRUE(std::isinf(odd[0].args[2]));
}

// Reading stops at the first character that is not a hexadecimal digit: "blue" gives its b, which
// is 0x00000b. When not even the first character is a digit, the colour comes back white and the
// flag false.
TEST(SvgText, ColoursAreTheLeadingHexNumber) {
    struct Row {
        const char* text;
        bool read;
        const char* colour;
    } rows[] = {
        {"ff0000", true, "#ff0000"},    {"336699", true, "#336699"},
        {"blue", true, "#00000b"},      // read as far as it is hexadecimal
        {"f00", true, "#000f00"},       // three digits are not expanded
        {"123456789", true, "#456789"}, // the low 24 bits
        {"none", false, "#ffffff"},     {"", false, "#ffffff"},
        {"white", false, "#ffffff"},
    };
    for (const Row& r : rows) {
        // The flag starts as the opposite of what is expected, so a call that never writes it
        // fails the row.
        bool read = !r.read;
        Color c = colorFrom(r.text, &read);
        EXPECT_EQ(read, r.read) << r.text;
        EXPECT_EQ(hexColour(c), r.colour) << r.text;
        EXPECT_EQ(c.a, 1) << r.text;
    }
    // The flag is optional: a caller that does not care passes null.
    EXPECT_EQ(hexColour(colorFrom("00ff00", nullptr)), "#00ff00");
}

// The text is gathered in document order at every depth, and comments add nothing. Started at a
// text node, the walk gives that node alone and does not go on to its siblings, hence "A" from the
// first child.
TEST(SvgText, TextOfTheElementAndItsChildrenRunsTogether) {
    TiXmlDocument doc;
    doc.Parse("<text>A<tspan>B<tspan>C</tspan></tspan><!-- not text -->D<tspan/></text>");
    EXPECT_EQ(extract_text(doc.FirstChildElement()), "ABCD");
    EXPECT_EQ(extract_text(doc.FirstChildElement()->FirstChild()), "A");
    EXPECT_EQ(extract_text(nullptr), "");
    EXPECT_EQ(S(nullptr), "");
    EXPECT_EQ(S("x"), "x");
}

// The offset is added first and the sum is then multiplied, so (1, 1) becomes (1 + 11) * 15 = 180
// and (1 + 22) * 15 = 345. Because offsets add without regard to any factor, this is not the usual
// matrix product of SVG, and the expected places in the tables below follow from it.
TEST(SvgTransform, ComposesByAddingOffsetsAndMultiplyingFactors) {
    svgtransform a(cpv(1, 2), 3), b(cpv(10, 20), 5);
    svgtransform ab = a + b;
    EXPECT_EQ(ab.offset.x, 11);
    EXPECT_EQ(ab.offset.y, 22);
    EXPECT_EQ(ab.factor, 15);
    cpVect p = ab.apply(cpv(1, 1));
    EXPECT_EQ(p.x, (1 + 11) * 15);
    EXPECT_EQ(p.y, (1 + 22) * 15);
    EXPECT_EQ(ab.raw_scale(), 15);

    // Within one attribute the order of the parts does not matter: translate(4,5) and
    // translate(1,1) add up to 5,6 although a scale stands between them. Operations the loader
    // does not know leave the identity, offset 0,0 and factor 1.
    struct Row {
        const char* text;
        double x, y, factor;
    } rows[] = {
        {"", 0, 0, 1},
        {"translate(5)", 0, 0, 1}, // one number: ignored
        {"rotate(30) matrix(1,0,0,1,5,5) skewX(3)", 0, 0, 1},
        {"scale(2,3)", 0, 0, 2}, // the first number for both directions
        {"translate(4,5) scale(2) translate(1,1)", 5, 6, 2},
        {"scale(2) scale(0.25)", 0, 0, 0.5},
    };
    for (const Row& r : rows) {
        svgtransform t = svgtransform::parse(r.text);
        EXPECT_EQ(t.offset.x, r.x) << r.text;
        EXPECT_EQ(t.offset.y, r.y) << r.text;
        EXPECT_EQ(t.factor, r.factor) << r.text;
    }
}

// ---- What the elements become ---------------------------------------------------------------

TEST_F(SvgLoaderTest, ElementsBecomeEntitiesPlacedAndScaledToTheSurface) {
    // Places follow from (point + offsets) * factor, with 2 from the surface. The first rect's
    // centre is (10 + 15) * 2 = 50 and (20 + 20) * 2 = 80. In the nested groups the factor is 2 *
    // 2 = 4, so the centre is (10 + 5 + 100) * 4 = 460 and (0 + 5) * 4 = 20. The relative path has
    // the points 0,0 10,0 and 10,10, doubled to 0,0 20,0 and 20,20, whose mean is 13.3333,6.66667.
    struct Row {
        const char* name;
        const char* body;
        std::vector<std::string> entities;
    } rows[] = {
        {"a rect doubles and is placed by its centre",
         R"~(<rect x="10" y="20" width="30" height="40"/>)~",
         {"rect 60x80 at 50,80"}},
        {"units after the numbers are ignored",
         R"~(<rect x="10px" y="20mm" width="30" height="40pt"/>)~",
         {"rect 60x80 at 50,80"}},
        {"a translation applies before every scale around it",
         R"~(<g transform="translate(100,0)"><g transform="scale(2)">)~"
         R"~(<rect x="10" y="0" width="10" height="10"/></g></g>)~",
         {"rect 40x40 at 460,20"}},
        {"a translation inside a scaled group is scaled",
         R"~(<g transform="scale(2)"><rect transform="translate(10,0)" x="0" y="0" width="5" height="5"/></g>)~",
         {"rect 20x20 at 50,10"}},
        {"a one-number translate and a rotate change nothing",
         R"~(<g transform="translate(5) rotate(30)"><rect x="10" y="20" width="30" height="40"/></g>)~",
         {"rect 60x80 at 50,80"}},
        {"scale(2, 3) scales by 2 both ways",
         R"~(<g transform="scale(2,3)"><rect x="10" y="20" width="30" height="40"/></g>)~",
         {"rect 120x160 at 100,160"}},
        {"a relative move with three pairs is a triangle around the mean",
         R"~(<path d="m 0,0 10,0 0,10 z"/>)~",
         {"triangles at 13.3333,6.66667: -13.3333,-6.66667 6.66667,-6.66667 6.66667,13.3333"}},
        {"an absolute move and three lines are a fan",
         R"~(<path d="M 0,0 L 10,0 L 10,10 L 0,10"/>)~",
         {"fan at 10,10: -10,-10 10,-10 10,10 -10,10"}},
        {"relative pairs follow the last point; an odd last number is dropped",
         R"~(<path d="M 10,10 l 5,0 0,5 7"/>)~",
         {"triangles at 26.6667,23.3333: -6.66667,-3.33333 3.33333,-3.33333 3.33333,6.66667"}},
        {"curves and other commands add no points",
         R"~(<path d="M 0,0 C 1,1 2,2 3,3 L 10,0 Q 5,5 6,6 H 9 V 9 A 1,1 0 0 1 4,4 L 10,10 Z"/>)~",
         {"triangles at 13.3333,6.66667: -13.3333,-6.66667 6.66667,-6.66667 6.66667,13.3333"}},
        {"letters glued to their numbers give no points",
         R"~(<path d="M10,20L30,40L50,10"/>)~",
         {}},
        {"two points make nothing", R"~(<path d="M 0,0 L 5,5"/>)~", {}},
        {"a path without d makes nothing", R"~(<path/>)~", {}},
        {"an arc is an ellipse around its centre",
         R"~(<path sodipodi:type="arc" sodipodi:cx="50" sodipodi:cy="60" sodipodi:rx="10" sodipodi:ry="5" d="M 0,0 L 1,0 L 1,1"/>)~",
         {"arc 40x20 at 100,120"}},
        {"an arc without ry is read from its d",
         R"~(<path sodipodi:type="arc" sodipodi:cx="50" sodipodi:cy="60" sodipodi:rx="10" d="m 0,0 10,0 0,10"/>)~",
         {"triangles at 13.3333,6.66667: -13.3333,-6.66667 6.66667,-6.66667 6.66667,13.3333"}},
        {"rects lacking a number make nothing",
         R"~(<rect x="1" y="1" width="3"/><rect x="abc" y="1" width="3" height="3"/><rect/>)~",
         {}},
        {"other elements and everything inside them are passed over",
         R"~(<circle cx="5" cy="5" r="5"/><ellipse cx="5" cy="5" rx="5" ry="2"/><line x1="0" y1="0" x2="5" y2="5"/>)~"
         R"~(<defs><rect x="0" y="0" width="1" height="1"/></defs><a><rect x="0" y="0" width="1" height="1"/></a>)~"
         R"~(<switch><rect x="0" y="0" width="1" height="1"/></switch><metadata><text x="1" y="1">m</text></metadata>)~",
         {}},
        {"entities come in document order",
         R"~(<rect x="0" y="0" width="1" height="1"/><g><rect x="1" y="0" width="1" height="1"/></g>)~"
         R"~(<!-- a comment -->text between<rect x="2" y="0" width="1" height="1"/>)~",
         {"rect 2x2 at 1,1", "rect 2x2 at 3,1", "rect 2x2 at 5,1"}},
        {"a text without font-size is 24 times the factor, its y the baseline",
         R"~(<text x="10" y="100">Hi</text>)~",
         {"text \"Hi\" size 48 at 20,200"}},
        {"font-size with a unit, and the last one wins",
         R"~(<text x="10" y="100" style="font-size:10px;font-size:12px">Hi</text>)~",
         {"text \"Hi\" size 24 at 20,200"}},
        {"a style of one token gives the default size",
         R"~(<text x="10" y="100" style="font-size">Hi</text>)~",
         {"text \"Hi\" size 48 at 20,200"}},
        {"tspan lines run together into one label",
         R"~(<text x="0" y="50"><tspan x="0" y="50">Line one</tspan><tspan x="0" y="80">Line two</tspan></text>)~",
         {"text \"Line oneLine two\" size 48 at 0,100"}},
        {"a text's size follows its group's scale",
         R"~(<g transform="scale(0.5)"><text x="10" y="100">a</text></g>)~",
         {"text \"a\" size 24 at 10,100"}},
        {"a text lacking y makes nothing",
         R"~(<text x="10">Hi</text><text x="a" y="1">b</text>)~",
         {}},
    };
    // The load must succeed even where nothing is made: an element that is passed over does not
    // make the drawing a failure.
    for (const Row& r : rows) {
        bool loaded = false;
        EXPECT_EQ(load(drawing(r.body), &loaded), r.entities) << r.name;
        EXPECT_TRUE(loaded) << r.name;
    }
}

// A program embedding the engine may set a comma-decimal locale: the drawing's numbers still
// read with their decimal point.
TEST_F(SvgLoaderTest, NumbersKeepTheirDecimalPointUnderAnyLocale) {
    // The locale has to be in force before the load. The rect's centre is (10.5 + 15.25) * 2 =
    // 51.5 and (20.25 + 20.25) * 2 = 81; numbers cut at the point would give 60x80 at 50,80, so
    // the two readings cannot be confused.
    zvtest::CommaLocale comma;
    if (!comma.ok()) GTEST_SKIP() << "no comma-decimal locale is installed";
    EXPECT_EQ(load(drawing(R"~(<rect x="10.5" y="20.25" width="30.5" height="40.5"/>)~")),
              std::vector<std::string>{"rect 61x81 at 51.5,81"})
        << comma.name();
}

TEST_F(SvgLoaderTest, TheStylesFillColoursTheEntity) {
    // The suffix is what describe adds for the colour, empty for white. The row with fill-opacity
    // shows two things: that property is not mistaken for fill, and it does not reach the entity,
    // since an alpha other than 1 would be written too.
    struct Row {
        const char* style;
        const char* suffix;
    } rows[] = {
        {"fill:#ff0000", " fill #ff0000"},
        {"fill:none", ""},
        {"fill:blue", " fill #00000b"},
        {"fill:#f00", " fill #000f00"},
        {"fill:#00ff00;stroke:#000000;fill:#0000ff", " fill #0000ff"}, // the later fill
        {"fill:#00ff00;fill:none", " fill #00ff00"}, // an unreadable fill changes nothing
        {"fill-opacity:0.5;fill:#123456;stroke-width:2", " fill #123456"},
        {"fill", ""},
        {nullptr, ""},
    };
    for (const Row& r : rows) {
        // One style goes to a rect, a path and a text, so each row checks that all three kinds
        // take their fill by the same rules. For the null row the attribute is left out
        // altogether, which differs from an empty one.
        const std::string style = r.style ? std::string(" style=\"") + r.style + "\"" : "";
        const std::string body = "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"" + style +
                                 "/>"
                                 "<path d=\"M 0,0 L 10,0 L 10,10 L 0,10\"" +
                                 style +
                                 "/>"
                                 "<text x=\"10\" y=\"100\"" +
                                 style + ">Hi</text>";
        EXPECT_EQ(load(drawing(body)),
                  (std::vector<std::string>{
                      "rect 60x80 at 50,80" + std::string(r.suffix),
                      "fan at 10,10: -10,-10 10,-10 10,10 -10,10" + std::string(r.suffix),
                      "text \"Hi\" size 48 at 20,200" + std::string(r.suffix)}))
            << (r.style ? r.style : "no style");
    }
}

TEST_F(SvgLoaderTest, AddChildReceivesTheElementItsKindAndItsTransform) {
    writeDrawing(drawing(
        R"~(<g transform="translate(100,0)"><g transform="scale(2)">)~"
        R"~(<rect x="10" y="0" width="10" height="10"/>)~"
        R"~(<path sodipodi:type="arc" sodipodi:cx="1" sodipodi:cy="1" sodipodi:rx="1" sodipodi:ry="1"/>)~"
        R"~(<path d="M 0,0 L 1,0 L 1,1"/><text x="0" y="9">t</text></g></g>)~"));
    RecordingLoader loader;
    ASSERT_TRUE(loader.load(path()));
    // The count is asserted before the loop indexes four entries. The arc arrives with the element
    // name "path" because the kind comes from its type attribute, not from the tag. The factor 4
    // is the surface's 2 times the group's 2, while the offset stays in the drawing's units.
    ASSERT_EQ(loader.added.size(), 4u);
    const svgtype kinds[] = {SVG_RECT, SVG_ARC, SVG_PATH, SVG_TEXT};
    const char* names[] = {"rect", "path", "path", "text"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loader.added[i].type, kinds[i]);
        EXPECT_EQ(loader.added[i].element, names[i]);
        EXPECT_EQ(loader.added[i].transform.offset.x, 100);
        EXPECT_EQ(loader.added[i].transform.offset.y, 0);
        EXPECT_EQ(loader.added[i].transform.factor, 4);
    }
}

TEST_F(SvgLoaderTest, EachLabelLeavesItsSizeInGlobalLastSize) {
    // The three loads share the global, so their order matters: 12 * 2 = 24, then 5.25 * 2 = 10.5
    // replaced by the second text's default 24 * 2 = 48. The last asks for 600 * 2 = 1200, over
    // the limit, and the 48 has to stay.
    EXPECT_EQ(globalLastSize, 30.0);
    load(drawing(
        R"~(<text x="0" y="10" style="font-size:12px">a</text><rect x="0" y="0" width="1" height="1"/>)~"));
    EXPECT_EQ(globalLastSize, 24.0);
    load(drawing(
        R"~(<text x="0" y="10" style="font-size:5.25">a</text><text x="0" y="10">b</text>)~"));
    EXPECT_EQ(globalLastSize, 48.0);
    // A label too large is skipped before it is stored.
    EngineLog log;
    load(drawing(R"~(<text x="0" y="10" style="font-size:600">a</text>)~"));
    EXPECT_EQ(globalLastSize, 48.0);
}

TEST_F(SvgLoaderTest, TheLabelIsTheTextInMonoAtTheWholeSize) {
    // A size with a fraction separates the two uses of it: 10.7 * 2 = 21.4 is kept whole in the
    // global and for the line height that places the label, while the image is made at 21 whole
    // pixels.
    writeDrawing(drawing(R"~(<text x="10" y="100" style="font-size:10.7">Hello</text>)~"));
    RecordingLoader loader;
    ASSERT_TRUE(loader.load(path()));
    ASSERT_EQ(loader.added.size(), 1u);
    auto* label = static_cast<ScreenLabel*>(loader.added[0].entity);
    EXPECT_EQ(globalLastSize, 21.4);
    EXPECT_EQ(label->getLabel()->getFont(),
              CoreServices::getInstance()->getFontManager()->getFontByName("mono"));
    // Its image is the text rasterised at trunc(21.4) = 21 pixels.
    zvtest::FtFace ref(zvtest::MonoPath);
    zvtest::TextRaster r = zvtest::rasterise(ref, U"Hello", 21, false);
    EXPECT_EQ(label->getLabel()->getWidth(), r.width);
    EXPECT_EQ(label->getLabel()->getHeight(), r.height);
    // The baseline is 100 * 2 = 200 and the label's position is its top, so the line height is
    // taken off.
    EXPECT_EQ(label->getPosition().y, 200 - lineHeight(21.4));
    EXPECT_NE(label->getTexture(), nullptr);
}

TEST_F(SvgLoaderTest, ThePageColourBecomesTheClearColour) {
    struct Row {
        const char* pagecolor;
        const char* clear;
    } rows[] = {
        {"#000000", "#000000"}, {"#336699 and more", "#336699"},
        {"white", "#123456"}, // not hexadecimal: unchanged
        {"", "#123456"},        {nullptr, "#123456"},
    };
    for (const Row& r : rows) {
        // Set anew for each row, so that a row whose page colour cannot be read shows #123456 and
        // not what the row before it left.
        renderer.setClearColor(0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0);
        const std::string attr =
            r.pagecolor ? std::string(" pagecolor=\"") + r.pagecolor + "\"" : "";
        // The element makes no entity; its one effect is on the renderer, checked next.
        EXPECT_EQ(load(drawing("<sodipodi:namedview id=\"base\"" + attr + "/>")),
                  std::vector<std::string>{});
        EXPECT_EQ(hexColour(renderer.clearColor), r.clear) << (r.pagecolor ? r.pagecolor : "none");
    }
}

TEST_F(SvgLoaderTest, TheBaseLoaderPutsEachEntityOnTopOfItsScreen) {
    writeDrawing(
        drawing(R"~(<rect x="0" y="0" width="1" height="1"/><path d="M 0,0 L 1,0 L 1,1"/>)~"
                R"~(<text x="0" y="9">t</text>)~"));
    // With ownsChildren set the screen deletes what the loader puts on it, so the test frees
    // nothing itself. The screen is declared before the loader and therefore outlives it.
    Screen given;
    given.ownsChildren = true;
    svgloader onGiven(&given);
    ASSERT_TRUE(onGiven.load(path()));
    EXPECT_EQ(onGiven.screen(), &given);
    // The screen's root entity comes first, then the drawing's entities bottom to top.
    ASSERT_EQ(given.children.size(), 4u);
    EXPECT_NE(dynamic_cast<ScreenShape*>(given.children[1]), nullptr);
    EXPECT_NE(dynamic_cast<ScreenMesh*>(given.children[2]), nullptr);
    EXPECT_NE(dynamic_cast<ScreenLabel*>(given.children[3]), nullptr);
    for (int i = 1; i < 4; ++i) EXPECT_GT(given.children[i]->zindex, given.children[i - 1]->zindex);

    // Without a screen, the loader makes one on first use.
    svgloader lazy(nullptr);
    // Here the screen is made by the loader during the load but is not the loader's to delete: the
    // test takes it into a unique_ptr. Asking for it again has to give the same one, not a second
    // screen.
    ASSERT_TRUE(lazy.load(path()));
    std::unique_ptr<Screen> made(lazy.screen());
    ASSERT_NE(made, nullptr);
    made->ownsChildren = true;
    EXPECT_EQ(made->children.size(), 4u);
    EXPECT_EQ(lazy.screen(), made.get());
}

// ---- Untrusted drawings ---------------------------------------------------------------------

// Lines logged by one load, with the drawing's path written as {path}.
std::string withoutPath(std::string text, const std::string& path) {
    // Replaces every occurrence, starting over each time. It ends because the inserted mark does
    // not contain the path; the path must not be empty, as an empty text is found again forever.
    for (size_t at; (at = text.find(path)) != std::string::npos;)
        text.replace(at, path.size(), "{path}");
    return text;
}

TEST_F(SvgLoaderTest, DrawingsThatDoNotLoadSayWhyAndMakeNothing) {
    struct Row {
        const char* name;
        std::string text;
        const char* log;
    } rows[] = {
        {"empty", "", "Error loading SVG drawing {path}: Error document empty.\n"},
        {"truncated",
         "<svg height=\"600\">\n<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>\n<rect x=\"1",
         "Error loading SVG drawing {path}: Error parsing Element. (line 3)\n"},
        {"no svg at the top", "<html><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/></html>",
         "Error loading SVG drawing {path}: no \"svg\" element at its top\n"},
        {"svg below the top",
         "<g><svg height=\"600\"><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/></svg></g>",
         "Error loading SVG drawing {path}: no \"svg\" element at its top\n"},
        {"an internal DTD subset ends the document",
         "<!DOCTYPE svg [ <!ENTITY a \"x\"> ]>\n<svg height=\"600\"><rect x=\"1\" y=\"1\" "
         "width=\"2\" height=\"2\"/></svg>",
         "Error loading SVG drawing {path}: no \"svg\" element at its top\n"},
        {"nested past 1000",
         "<svg height=\"600\">" +
             [] {
                 // The tags are balanced, so depth is the one thing wrong with this document: the
                 // svg element and 1001 groups inside it pass the 1000 allowed. Two lines are
                 // expected, the depth message and then the loader's own.
                 std::string s;
                 for (int i = 0; i < 1001; ++i) s += "<g>";
                 for (int i = 0; i < 1001; ++i) s += "</g>";
                 return s;
             }() +
             "</svg>",
         "XML document {path} nests deeper than 1000 elements\n"
         "Error loading SVG drawing {path}: Error parsing Element.\n"},
    };
    for (const Row& r : rows) {
        EngineLog log;
        // Starts as true, so the false below must have come from the load. Each row also expects
        // no entities, because a drawing that fails must not leave half of its content on a
        // screen.
        bool loaded = true;
        EXPECT_EQ(load(r.text, &loaded), std::vector<std::string>{}) << r.name;
        EXPECT_FALSE(loaded) << r.name;
        EXPECT_EQ(withoutPath(log.text(), path()), r.log) << r.name;
    }

    // This case calls the loader directly, since the fixture's load would first write a file. The
    // name must not exist in the folder.
    EngineLog log;
    RecordingLoader loader;
    EXPECT_FALSE(loader.load(dir.file("missing.svg")));
    EXPECT_EQ(log.text(),
              "Error loading SVG drawing " + dir.file("missing.svg") + ": Failed to open file\n");
    EXPECT_TRUE(loader.added.empty());
}

TEST_F(SvgLoaderTest, ADrawingOver16MiBIsNotRead) {
    const std::string head = drawing("<rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/>");
    // Blanks after the root element bring the file to exactly the limit without changing what it
    // draws. One more blank then fails, which shows that the limit is inclusive and counts bytes
    // of the file, not of its content.
    std::string big = head + std::string(svgloader::MaxDrawingBytes - head.size(), ' ');
    bool loaded = false;
    EXPECT_EQ(load(big, &loaded).size(), 1u); // exactly 16 MiB still loads
    EXPECT_TRUE(loaded);

    EngineLog log;
    // The flag still holds true from the load before, so finding it false shows that this load was
    // refused.
    EXPECT_EQ(load(big + " ", &loaded), std::vector<std::string>{});
    EXPECT_FALSE(loaded);
    EXPECT_EQ(withoutPath(log.text(), path()),
              "Error loading SVG drawing {path}: larger than 16 MiB\n");
}

TEST_F(SvgLoaderTest, NumbersThatAreNotFiniteSkipTheirElementWithALine) {
    // Finite input is not enough, because values are checked after the arithmetic too: 1.5e308 * 2
    // passes the largest double, about 1.8e308, and two nested scales of 1e200 multiply past it. A
    // bad group transform gives one line for the group and none for its children, while the
    // sibling after it still lands at (1 + 0.5) * 2 = 3.
    struct Row {
        const char* name;
        const char* body; // from line 2 of the drawing
        std::vector<std::string> entities;
        const char* log;
    } rows[] = {
        {"an infinite coordinate",
         R"~(<rect x="inf" y="0" width="1" height="1"/>)~",
         {},
         "SVG drawing {path} line 2: rect skipped: a coordinate or size is not finite\n"},
        {"a size past the largest double",
         R"~(<rect x="0" y="0" width="1e999" height="1"/>)~",
         {},
         "SVG drawing {path} line 2: rect skipped: a coordinate or size is not finite\n"},
        {"a finite size the factor overflows",
         R"~(<rect x="0" y="0" width="1.5e308" height="1"/>)~",
         {},
         "SVG drawing {path} line 2: rect skipped: a coordinate or size is not finite\n"},
        {"a not-a-number radius",
         R"~(<path sodipodi:type="arc" sodipodi:cx="1" sodipodi:cy="1" sodipodi:rx="nan" sodipodi:ry="1"/>)~",
         {},
         "SVG drawing {path} line 2: arc skipped: a coordinate or size is not finite\n"},
        {"a path point",
         R"~(<path d="M 0,0 L nan,0 L 1,1"/>)~",
         {},
         "SVG drawing {path} line 2: path skipped: a point is not finite\n"},
        {"points whose mean overflows",
         R"~(<path d="M 1e308,0 L 1e308,0 L 0,1"/>)~",
         {},
         "SVG drawing {path} line 2: path skipped: a point is not finite\n"},
        {"a text position",
         R"~(<text x="0" y="-inf">a</text>)~",
         {},
         "SVG drawing {path} line 2: text skipped: its position is not finite\n"},
        {"a group's transform skips the group and its children, not its siblings",
         "<g transform=\"translate(nan,0)\">\n<rect x=\"0\" y=\"0\" width=\"1\" "
         "height=\"1\"/></g>\n"
         "<rect x=\"1\" y=\"0\" width=\"1\" height=\"1\"/>",
         {"rect 2x2 at 3,1"},
         "SVG drawing {path} line 2: g skipped: its transform is not finite\n"},
        {"scales multiplying past the largest double",
         "<g transform=\"scale(1e200)\"><g transform=\"scale(1e200)\"><rect x=\"0\" y=\"0\" "
         "width=\"1\" height=\"1\"/></g></g>",
         {},
         "SVG drawing {path} line 2: g skipped: its transform is not finite\n"},
        {"an element's own transform",
         R"~(<text transform="scale(inf)" x="0" y="1">a</text>)~",
         {},
         "SVG drawing {path} line 2: text skipped: its transform is not finite\n"},
    };
    for (const Row& r : rows) {
        EngineLog log;
        bool loaded = false;
        EXPECT_EQ(load(drawing(r.body), &loaded), r.entities) << r.name;
        // Skipping an element is not a failed load, so success is expected together with a logged
        // line.
        EXPECT_TRUE(loaded) << r.name;
        EXPECT_EQ(withoutPath(log.text(), path()), r.log) << r.name;
    }
}

TEST_F(SvgLoaderTest, TextSizesOutside1To1024SkipTheText) {
    // The limits apply to the size after the factor and both ends are allowed: 0.5 * 2 = 1 and 512
    // * 2 = 1024 are drawn, 0.49 * 2 = 0.98 and 512.5 * 2 = 1025 are not. The value in the message
    // is the scaled one. NaN has its own row because it compares false with either limit.
    struct Row {
        const char* size; // before the factor 2
        std::vector<std::string> entities;
        const char* log;
    } rows[] = {
        {"0.5", {"text \"a\" size 1 at 0,20"}, ""},
        {"512", {"text \"a\" size 1024 at 0,20"}, ""},
        {"0.49",
         {},
         "SVG drawing {path} line 2: text skipped: font size 0.98 is outside 1 to 1024\n"},
        {"512.5",
         {},
         "SVG drawing {path} line 2: text skipped: font size 1025 is outside 1 to 1024\n"},
        {"-12",
         {},
         "SVG drawing {path} line 2: text skipped: font size -24 is outside 1 to 1024\n"},
        {"1e999",
         {},
         "SVG drawing {path} line 2: text skipped: font size inf is outside 1 to 1024\n"},
        {"nan",
         {},
         "SVG drawing {path} line 2: text skipped: font size nan is outside 1 to 1024\n"},
    };
    for (const Row& r : rows) {
        EngineLog log;
        EXPECT_EQ(load(drawing(std::string("<text x=\"0\" y=\"10\" style=\"font-size:") + r.size +
                               "\">a</text>")),
                  r.entities)
            << r.size;
        EXPECT_EQ(withoutPath(log.text(), path()), r.log) << r.size;
    }
}

// A label is rasterised twice and kept as a texture: a drawing's labels cover at most two
// screens' worth of the surface's pixels together (each byte a character as wide as the font's
// widest advance; 2 x 1600 x 1200 here), and a text that would take them past that is skipped
// with a line.
TEST_F(SvgLoaderTest, ADrawingsLabelsCoverAtMostTwoScreensOfTheSurface) {
    const std::string line81(81, 'w');
    const std::string large = "<text x=\"0\" y=\"300\" style=\"font-size:128\">ABCDEFGHIJ</text>\n";
    const std::string skipped =
        "text skipped: the drawing's labels would cover more than 3840000 pixels\n";
    struct Row {
        const char* name;
        std::string body;               // from line 2 of the drawing
        std::vector<std::string> texts; // of the labels made, in order
        std::string log;
    } rows[] = {
        {"a sixth large text passes the budget; a small one after it still fits",
         large + large + large + large + large + large + "<text x=\"0\" y=\"10\">a</text>",
         {"ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "ABCDEFGHIJ", "a"},
         "SVG drawing {path} line 7: " + skipped},
        {"a short text at a large size (found by fuzzing: 2530 x 1620 pixels)",
         "<text x=\"0\" y=\"10\" style=\"font-size:419\">hello</text>",
         {},
         "SVG drawing {path} line 2: " + skipped},
        {"a long line of large text (found by fuzzing: 15000 x 590 pixels, rasterised twice)",
         "<text x=\"5\" y=\"50\" style=\"font-size:153.5\">" + line81 + "</text>",
         {},
         "SVG drawing {path} line 2: " + skipped},
    };
    for (const Row& r : rows) {
        EngineLog log;
        writeDrawing(drawing(r.body));
        RecordingLoader loader;
        ASSERT_TRUE(loader.load(path())) << r.name;
        std::vector<std::string> texts;
        // Collects the contents in the order of arrival, so the comparison shows which texts were
        // dropped and not just how many.
        for (const auto& a : loader.added)
            if (a.type == SVG_TEXT)
                texts.push_back(static_cast<ScreenLabel*>(a.entity)->getText().contents);
        EXPECT_EQ(texts, r.texts) << r.name;
        EXPECT_EQ(withoutPath(log.text(), path()), r.log) << r.name;
    }
}

// Labels grow with the drawing's factor, so with the surface, and so does their budget: a page
// of 20 or 40 lines of 60 characters at size 16 shows whole at every screen size.
TEST_F(SvgLoaderTest, APageOfTextShowsWholeAtEveryScreenSize) {
    for (int lines : {20, 40}) {
        std::string body;
        // The last of 40 baselines is 20 + 14 * 39 = 566, inside the page's 600, and the letters
        // start over after z.
        for (int i = 0; i < lines; i++)
            body += "<text x=\"5\" y=\"" + std::to_string(20 + 14 * i) +
                    "\" style=\"font-size:16\">" +
                    std::string(60, static_cast<char>('a' + i % 26)) + "</text>\n";
        // Written once and loaded for each size: the file stays the same, and the factor comes
        // from the surface's height at the time of the load.
        writeDrawing(drawing(body));
        // A label's area grows with the square of the height, the budget with width times height.
        // The share used therefore rises with height over width, and 1280 x 1024, the least wide
        // for its height, is the tightest of the four.
        for (auto [width, height] :
             {std::pair{1280, 1024}, {1366, 768}, {1920, 1080}, {3840, 2160}}) {
            surface_width = width;
            surface_height = height;
            EngineLog log;
            RecordingLoader loader;
            ASSERT_TRUE(loader.load(path()));
            EXPECT_EQ(loader.added.size(), static_cast<size_t>(lines))
                << lines << " lines at " << width << "x" << height;
            EXPECT_EQ(log.text(), "") << width << "x" << height;
        }
    }
}

TEST_F(SvgLoaderTest, AHeightThatIsNotPositiveDrawsAtFactorOne) {
    // The value 1e-320 is positive and finite, but 1200 / 1e-320 is not, so it is refused like the
    // others. At factor 1 the rect keeps its 30x40 with its centre at 10 + 15 = 25 and 20 + 20 =
    // 40. Null leaves the attribute out.
    for (const char* height :
         std::vector<const char*>{"0", "-600", "abc", "inf", "nan", "1e-320", nullptr}) {
        const std::string attr = height ? std::string(" height=\"") + height + "\"" : "";
        EngineLog log;
        bool loaded = false;
        EXPECT_EQ(
            load("<svg" + attr + ">\n<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/></svg>",
                 &loaded),
            std::vector<std::string>{"rect 30x40 at 25,40"})
            << (height ? height : "missing");
        EXPECT_TRUE(loaded);
        EXPECT_EQ(
            withoutPath(log.text(), path()),
            "SVG drawing {path} line 1: height is not a positive finite number; drawn at scale 1\n")
            << (height ? height : "missing");
    }
    // A unit after the height is ignored.
    EngineLog log;
    // The factor is 1200 / 300 = 4, so the centre is 25 * 4 = 100 and 40 * 4 = 160.
    EXPECT_EQ(
        load("<svg height=\"300px\"><rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/></svg>"),
        std::vector<std::string>{"rect 120x160 at 100,160"});
    EXPECT_EQ(log.text(), "");
}

TEST_F(SvgLoaderTest, APathOfMoreThan65536PointsIsSkipped) {
    // Writes one move followed by pairs, each of which is a point. The coordinates repeat after 7
    // and 5 values, so they stay small and finite and the number of points is the one limit the
    // path can meet.
    auto pathOf = [](int points) {
        std::string d = "M";
        for (int i = 0; i < points; ++i)
            d += " " + std::to_string(i % 7) + "," + std::to_string(i % 5);
        return "<path d=\"" + d + "\"/>";
    };
    // Exactly the limit has to load, with every point kept as a vertex.
    writeDrawing(drawing(pathOf(svgloader::MaxPathPoints)));
    RecordingLoader full;
    ASSERT_TRUE(full.load(path()));
    ASSERT_EQ(full.added.size(), 1u);
    EXPECT_EQ(static_cast<ScreenMesh*>(full.added[0].entity)->getMesh()->getVertexCount(), 65536u);

    EngineLog log;
    EXPECT_EQ(load(drawing(pathOf(svgloader::MaxPathPoints + 1) + pathOf(3))).size(), 1u);
    EXPECT_EQ(withoutPath(log.text(), path()),
              "SVG drawing {path} line 2: path skipped: more than 65536 points\n");
}

TEST_F(SvgLoaderTest, ADrawingMakesAtMost10000Entities) {
    std::string body;
    for (int i = 0; i < svgloader::MaxEntities + 2; ++i)
        body += "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>\n";
    body += "<text x=\"0\" y=\"10\">late</text>";
    EngineLog log;
    writeDrawing(drawing(body));
    RecordingLoader loader;
    ASSERT_TRUE(loader.load(path()));
    EXPECT_EQ(loader.added.size(), 10000u);
    EXPECT_EQ(withoutPath(log.text(), path()),
              "SVG drawing {path} line 10002: more than 10000 entities; the rest of the drawing is "
              "skipped\n");
}

TEST_F(SvgLoaderNoFontTest, ATextWithoutAnyFontIsSkipped) {
    // Needs the fixture that registers no font. The missing font costs the text alone: the rect
    // after it is still made and the load goes on.
    EngineLog log;
    EXPECT_EQ(
        load(drawing(R"~(<text x="0" y="10">a</text><rect x="0" y="0" width="1" height="1"/>)~")),
        std::vector<std::string>{"rect 2x2 at 1,1"});
    EXPECT_EQ(withoutPath(log.text(), path()),
              "SVG drawing {path} line 2: text skipped: no font\n");
}

// A drawing with every element kind and attribute the loader reads. Its texts are short:
// damage that scales a label up makes an image as wide as the text.
const char* const RichDrawing = R"~(<?xml version="1.0" encoding="UTF-8"?>
<!-- made for the loader's damage tests -->
<svg xmlns="http://www.w3.org/2000/svg" xmlns:sodipodi="http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd"
     xmlns:zivuvuri="urn:zivuvuri" width="800" height="600px" zivuvuri:onLoad="lobby.enter()">
  <sodipodi:namedview id="base" pagecolor="#1a2b3c" bordercolor="#666666"/>
  <defs><rect x="0" y="0" width="5" height="5"/></defs>
  <g id="layer1" transform="translate(10,-5)">
    <rect id="door" x="10.5" y="20" width="30" height="40" style="fill:#ff0000;stroke:none" zivuvuri:isStatic="1"/>
    <g transform="scale(1.5) rotate(10)">
      <path sodipodi:type="arc" sodipodi:cx="50" sodipodi:cy="60" sodipodi:rx="10" sodipodi:ry="5"
            d="M 60,60 A 10,5 0 1 1 60,60 z" style="fill:#00ff00"/>
      <path d="m 100,100 20,0 0,20 z" style="fill:#0000ff;fill-opacity:1"/>
      <path d="M 200,200 L 240,200 L 240,240 L 200,240 C 1,2 3,4 5,6 z"/>
    </g>
    <text x="20" y="300" style="font-size:9px;fill:#ffff00">L<tspan x="20" y="320">o</tspan>&#32;!</text>
    <a href="#x"><rect x="1" y="1" width="1" height="1"/></a>
    <circle cx="5" cy="5" r="3"/>
  </g>
  <rect x="300" y="10" width="20" height="20" transform="translate(5,5)"/>
  <text x="400" y="500">2</text>
</svg>
)~";

// Whatever a damaged drawing holds, every entity made from it has finite numbers and every
// label a size FreeType and the label accept; every line logged is one of the loader's.
void expectSane(const RecordingLoader& loader, const std::string& log, const std::string& what) {
    // The assertions stop this function at the first entity or line that is wrong, but not the
    // test that called it, so the text in what has to say which truncation or round it was.
    for (const auto& a : loader.added) {
        const Vector3 p = a.entity->getPosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << what;
        ASSERT_TRUE(std::isfinite(a.entity->getWidth()) && std::isfinite(a.entity->getHeight()))
            << what;
        if (a.type == SVG_TEXT) {
            // These two also catch a NaN size, which fails both comparisons. The recorded size is
            // checked, not the global, which holds the last label's.
            ASSERT_GE(a.lastSize, 1) << what;
            ASSERT_LE(a.lastSize, 1024) << what;
        }
    }
    size_t start = 0;
    while (start < log.size()) {
        size_t end = log.find('\n', start);
        // Every logged line must end with a line break. The assertion also keeps the loop from
        // running forever: with no line break found, end + 1 would wrap to 0 and the scan would
        // start again.
        ASSERT_NE(end, std::string::npos) << what;
        const std::string line = log.substr(start, end - start);
        // A search from the back limited to position 0 matches at the start of the line and
        // nowhere else, so a known phrase in the middle of a foreign message does not count.
        const bool known = line.rfind("Error loading SVG drawing ", 0) == 0 ||
                           line.rfind("SVG drawing ", 0) == 0 ||
                           line.rfind("XML document ", 0) == 0;
        ASSERT_TRUE(known) << what << ": " << line;
        start = end + 1;
    }
}

TEST_F(SvgLoaderTest, EveryTruncationOfARichDrawingLoadsOrSaysWhy) {
    const std::string full = RichDrawing;
    {
        EngineLog log;
        // The undamaged drawing must load without a word before its damaged forms mean anything.
        // Its seven entities are two rects, the arc, two paths and two texts; the rects inside
        // defs and a, and the circle, are passed over.
        EXPECT_EQ(load(full).size(), 7u);
        EXPECT_EQ(log.text(), "");
    }
    // Runs from the empty file to all but the last byte. Success is allowed, since a cut behind
    // the closing svg tag takes away nothing but white space.
    for (size_t n = 0; n < full.size(); ++n) {
        writeDrawing(full.substr(0, n));
        EngineLog log;
        RecordingLoader loader;
        const bool loaded = loader.load(path());
        const std::string text = log.text();
        const std::string what = "first " + std::to_string(n) + " bytes";
        if (!loaded) {
            // A failed load must have handed over no entity at all, so a drawing cut in the middle
            // does not show its first part, and its log must begin with the loader's error for
            // this file.
            EXPECT_TRUE(loader.added.empty()) << what;
            EXPECT_EQ(text.rfind("Error loading SVG drawing " + path() + ": ", 0), 0u)
                << what << ": " << text;
        }
        expectSane(loader, text, what);
    }
}

TEST_F(SvgLoaderTest, RandomDamageToARichDrawingNeverBreaksTheLoader) {
    // Made once outside the loop, so the one object supplies the damage for all the rounds.
    zvtest::DrawingDamage damage;
    for (int round = 0; round < 1000; ++round) {
        writeDrawing(damage(RichDrawing));
        EngineLog log;
        RecordingLoader loader;
        // The result is left unchecked because damage can leave a drawing that still loads. What
        // has to hold in either case is that the call returns and that the entities and the log
        // pass the checks.
        loader.load(path());
        expectSane(loader, log.text(), "round " + std::to_string(round));
    }
}

} // namespace

// The floor under the scene benchmark's lit boxes: the same N unit boxes, texture, light,
// camera and GLSL programs (bench/LitBoxes.h), drawn with bare OpenGL calls and no engine code,
// timed the same way (cleared, drawn, presented; warm-up frames; mean and median ms a frame and
// the main thread's CPU time). Shows what the driver costs for a frame with no box, for one draw
// per box with the state set once (from client arrays, from one vertex buffer, from a vertex
// buffer of each box's own, and from three, as a mesh's vertex buffer keeps its attributes
// apart, and from client arrays of each box's own), and for one draw per box with the program and texture
// (then the light too) set before it and unset after, as a scene without a state cache would
// draw each material.
// Needs a display: run it from a release build under xvfb-run (--help lists the options):
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build-rel/bench/bench_raw_boxes --keep-freed-memory
//       [--boxes 1000,5000] [--modes once-arrays,once-buffer] [--box-bytes 14000]
//
// --box-bytes puts that much other memory beside each box's own arrays and buffers. A scene's
// boxes are entities with a mesh of polygons and vertices each, so the data the driver reads
// for one box lies that far from the next box's; bench_scenes boxes prints what its boxes take.
// The driver then reads each box's data from memory no cache or prefetch has brought near.
#include "BenchOptions.h"
#include "FrameTiming.h"
#include "LitBoxes.h"
#include "RawBench.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A unit box centred on the origin as 6 quads: positions, normals and texture coordinates.
struct BoxArrays {
    std::vector<float> positions, normals, coords;
};

BoxArrays unitBox() {
    BoxArrays box;
    // Each face: its normal and the two axes spanning it, corners counter-clockwise outside.
    const float faces[6][9] = {{0, 0, 1, 1, 0, 0, 0, 1, 0},  {0, 0, -1, -1, 0, 0, 0, 1, 0},
                               {1, 0, 0, 0, 0, -1, 0, 1, 0}, {-1, 0, 0, 0, 0, 1, 0, 1, 0},
                               {0, 1, 0, 1, 0, 0, 0, 0, -1}, {0, -1, 0, 1, 0, 0, 0, 0, 1}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const auto& f : faces) {
        for (const auto& c : corners) {
            for (int k = 0; k < 3; k++) {
                box.positions.push_back(0.5f * (f[k] + c[0] * f[3 + k] + c[1] * f[6 + k]));
                box.normals.push_back(f[k]);
            }
            box.coords.push_back(0.5f * (c[0] + 1));
            box.coords.push_back(0.5f * (c[1] + 1));
        }
    }
    return box;
}

// Light 0 as the scene sets it: its position through the view now loaded, its fall-off, the
// ambient colour on the light.
void setLight() {
    const GLfloat position[4] = {float(zvbench::LightX), float(zvbench::LightY),
                                 float(zvbench::LightZ), 1};
    const GLfloat diffuse[4] = {1, 1, 1, 1};
    const float a = float(zvbench::Ambient);
    const GLfloat ambient[4] = {a, a, a, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, float(zvbench::LightLinearAttenuation));
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0);
}

// The camera at the origin looking along +z (turned half a turn about y).
void loadView() {
    glLoadIdentity();
    glRotatef(180, 0, 1, 0);
}

} // namespace

int main(int argc, char** argv) {
    zvbench::DrawingOptions options;
    options.counts = {1000, 5000};
    options.frames = 100;
    options.warmUp = 10;
    const std::vector<std::string> allModes{
        "empty",           "once-arrays",  "once-buffer", "once-own-buffers", "once-split-buffers",
        "once-own-arrays", "program-each", "all-each"};
    std::vector<std::string> chosen = allModes;
    zvbench::OptionParser parser(
        "bench_raw_boxes",
        "Times N lit textured boxes drawn with bare OpenGL calls, one draw each: the floors under "
        "bench_scenes boxes. Modes: a frame with no box; the state set once, from client arrays, "
        "one vertex buffer, a buffer of each box's own, or three of each box's own (positions, "
        "normals, coordinates apart, as a mesh's vertex buffer keeps them), or client arrays of "
        "each box's own; the program and texture, or those and the light, set and unset around "
        "each box.");
    zvbench::addDrawingOptions(parser, options, "boxes", "boxes, one case each");
    parser.names("modes", &chosen, allModes, "the ways to draw them");
    int boxBytes = 0;
    parser.number("box-bytes", &boxBytes, 0, 1 << 20,
                  "other memory made beside each box's own arrays and buffers, in bytes");
    bool keepFreedMemory = false;
    parser.flag("keep-freed-memory", &keepFreedMemory,
                "keep freed memory for reuse, as the game's program does");
    if (const int status = parser.parse(argc, argv); status >= 0) return status;
    const int width = options.width, height = options.height;
    zvbench::RawBench raw("bench_raw_boxes", width, height, keepFreedMemory);
    if (!raw.ok()) return 1;
    zvbench::QuietOutput& quiet = raw.quiet;
    zvtest::GLTestContext& gl = raw.gl;
    const GLuint program =
        zvbench::linkedProgram(zvbench::litBoxVertex(), zvbench::litBoxFragment());
    if (!program) {
        std::fprintf(quiet.err, "bench_raw_boxes: the lit program does not link\n");
        return 1;
    }
    const GLint diffuseSampler = glGetUniformLocation(program, "diffuse");

    const std::vector<std::uint8_t> pixels = zvbench::boxTexturePixels();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 32, 32, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

    const BoxArrays box = unitBox();
    const GLsizei vertices = static_cast<GLsizei>(box.positions.size() / 3);
    // One buffer: positions, then normals, then texture coordinates.
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const size_t p = box.positions.size() * 4, n = box.normals.size() * 4,
                 t = box.coords.size() * 4;
    glBufferData(GL_ARRAY_BUFFER, p + n + t, nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, p, box.positions.data());
    glBufferSubData(GL_ARRAY_BUFFER, p, n, box.normals.data());
    glBufferSubData(GL_ARRAY_BUFFER, p + n, t, box.coords.data());
    // Other memory beside each box's own data, in blocks of about a vertex object's size, kept
    // to the end; each kind of own data below is made among blocks of its own, when a mode
    // drawn reads it.
    std::vector<std::unique_ptr<char[]>> besides;
    auto drawn = [&](const char* mode) {
        return std::find(chosen.begin(), chosen.end(), mode) != chosen.end();
    };
    std::set<std::string> spreadModes; // the modes whose own data is among that memory
    auto makeBesides = [&](const char* mode) {
        if (!drawn(mode) || boxBytes == 0) return;
        spreadModes.insert(mode);
        constexpr int Block = 256;
        for (int made = 0; made < boxBytes; made += Block) besides.emplace_back(new char[Block]());
    };
    // And one such buffer for every box, as a scene of separate meshes has.
    int most = 0;
    for (int count : options.counts) most = std::max(most, count);
    std::vector<GLuint> ownBuffers(static_cast<size_t>(most));
    glGenBuffers(most, ownBuffers.data());
    for (GLuint own : ownBuffers) {
        makeBesides("once-own-buffers");
        glBindBuffer(GL_ARRAY_BUFFER, own);
        glBufferData(GL_ARRAY_BUFFER, p + n + t, nullptr, GL_STATIC_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, p, box.positions.data());
        glBufferSubData(GL_ARRAY_BUFFER, p, n, box.normals.data());
        glBufferSubData(GL_ARRAY_BUFFER, p + n, t, box.coords.data());
    }
    // And three for every box, one an attribute.
    std::vector<GLuint> splitBuffers(static_cast<size_t>(most) * 3);
    glGenBuffers(static_cast<GLsizei>(splitBuffers.size()), splitBuffers.data());
    for (size_t i = 0; i < splitBuffers.size(); i++) {
        if (i % 3 == 0) makeBesides("once-split-buffers");
        const std::vector<float>& data = i % 3 == 0   ? box.positions
                                         : i % 3 == 1 ? box.normals
                                                      : box.coords;
        glBindBuffer(GL_ARRAY_BUFFER, splitBuffers[i]);
        glBufferData(GL_ARRAY_BUFFER, data.size() * 4, data.data(), GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // And client arrays of every box's own, each attribute in a block of its own.
    struct OwnArrays {
        std::unique_ptr<float[]> positions, normals, coords;
    };
    auto copyOf = [](const std::vector<float>& from) {
        std::unique_ptr<float[]> block(new float[from.size()]);
        std::memcpy(block.get(), from.data(), from.size() * sizeof(float));
        return block;
    };
    std::vector<OwnArrays> ownArrays(static_cast<size_t>(most));
    for (OwnArrays& own : ownArrays) {
        makeBesides("once-own-arrays");
        own = {copyOf(box.positions), copyOf(box.normals), copyOf(box.coords)};
    }
    // The arrays GL points at while it draws each box's own: pointing it at every box's arrays
    // in turn makes the driver set its vertex input up again each time, which costs it more
    // than copying the box's arrays in.
    std::vector<float> staged[3] = {box.positions, box.normals, box.coords};

    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, double(width) / height, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glClearColor(zvbench::ClearRed / 255.0f, zvbench::ClearGreen / 255.0f,
                 zvbench::ClearBlue / 255.0f, 0);

    auto arraysOn = [] {
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    // The three arrays on, pointed at client memory.
    auto clientArraysAt = [&](const float* positions, const float* normals, const float* coords) {
        arraysOn();
        glVertexPointer(3, GL_FLOAT, 0, positions);
        glNormalPointer(GL_FLOAT, 0, normals);
        glTexCoordPointer(2, GL_FLOAT, 0, coords);
    };
    auto clientArrays = [&] {
        clientArraysAt(box.positions.data(), box.normals.data(), box.coords.data());
    };
    auto noArrays = [] {
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    };
    auto programOn = [&] {
        glUseProgram(program);
        glUniform1i(diffuseSampler, 0);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, texture);
    };
    auto stateOff = [] {
        glUseProgram(0);
        glDisable(GL_TEXTURE_2D);
    };
    auto eachBox = [](int count, const std::function<void()>& draw) {
        for (int i = 0; i < count; i++) {
            const zvbench::BoxPosition at = zvbench::boxPosition(i);
            glPushMatrix();
            glTranslated(at.x, at.y, at.z);
            draw();
            glPopMatrix();
        }
    };

    struct Mode {
        const char* key; // its --modes name
        const char* name;
        std::function<void(int)> draw;
    };
    const Mode modes[] = {
        {"empty", "cleared and presented, no box", [](int) {}},
        {"once-arrays", "state once, one draw per box from client arrays",
         [&](int count) {
             setLight();
             programOn();
             clientArrays();
             eachBox(count, [&] { glDrawArrays(GL_QUADS, 0, vertices); });
             noArrays();
             stateOff();
         }},
        {"once-buffer", "state once, one draw per box from one vertex buffer",
         [&](int count) {
             setLight();
             programOn();
             glBindBuffer(GL_ARRAY_BUFFER, buffer);
             arraysOn();
             glVertexPointer(3, GL_FLOAT, 0, nullptr);
             glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(p));
             glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(p + n));
             eachBox(count, [&] { glDrawArrays(GL_QUADS, 0, vertices); });
             noArrays();
             glBindBuffer(GL_ARRAY_BUFFER, 0);
             stateOff();
         }},
        {"once-own-buffers", "state once, one draw per box from its own vertex buffer",
         [&](int count) {
             setLight();
             programOn();
             arraysOn();
             int i = 0;
             eachBox(count, [&] {
                 glBindBuffer(GL_ARRAY_BUFFER, ownBuffers[static_cast<size_t>(i++)]);
                 glVertexPointer(3, GL_FLOAT, 0, nullptr);
                 glNormalPointer(GL_FLOAT, 0, reinterpret_cast<const void*>(p));
                 glTexCoordPointer(2, GL_FLOAT, 0, reinterpret_cast<const void*>(p + n));
                 glDrawArrays(GL_QUADS, 0, vertices);
             });
             noArrays();
             glBindBuffer(GL_ARRAY_BUFFER, 0);
             stateOff();
         }},
        {"once-split-buffers", "state once, one draw per box from three buffers of its own",
         [&](int count) {
             setLight();
             programOn();
             arraysOn();
             size_t i = 0;
             eachBox(count, [&] {
                 glBindBuffer(GL_ARRAY_BUFFER, splitBuffers[i++]);
                 glVertexPointer(3, GL_FLOAT, 0, nullptr);
                 glBindBuffer(GL_ARRAY_BUFFER, splitBuffers[i++]);
                 glNormalPointer(GL_FLOAT, 0, nullptr);
                 glBindBuffer(GL_ARRAY_BUFFER, splitBuffers[i++]);
                 glTexCoordPointer(2, GL_FLOAT, 0, nullptr);
                 glDrawArrays(GL_QUADS, 0, vertices);
             });
             noArrays();
             glBindBuffer(GL_ARRAY_BUFFER, 0);
             stateOff();
         }},
        {"once-own-arrays", "state once, one draw per box from client arrays of its own",
         [&](int count) {
             setLight();
             programOn();
             clientArraysAt(staged[0].data(), staged[1].data(), staged[2].data());
             size_t i = 0;
             eachBox(count, [&] {
                 const OwnArrays& own = ownArrays[i++];
                 std::memcpy(staged[0].data(), own.positions.get(),
                             staged[0].size() * sizeof(float));
                 std::memcpy(staged[1].data(), own.normals.get(), staged[1].size() * sizeof(float));
                 std::memcpy(staged[2].data(), own.coords.get(), staged[2].size() * sizeof(float));
                 glDrawArrays(GL_QUADS, 0, vertices);
             });
             noArrays();
             stateOff();
         }},
        {"program-each", "light once, program and texture set and unset around each box",
         [&](int count) {
             setLight();
             eachBox(count, [&] {
                 programOn();
                 clientArrays();
                 glDrawArrays(GL_QUADS, 0, vertices);
                 noArrays();
                 stateOff();
             });
         }},
        {"all-each", "program, light and texture set and unset around each box",
         [&](int count) {
             eachBox(count, [&] {
                 glPushMatrix();
                 loadView();
                 setLight();
                 glPopMatrix();
                 programOn();
                 clientArrays();
                 glDrawArrays(GL_QUADS, 0, vertices);
                 noArrays();
                 stateOff();
             });
         }},
    };
    for (int count : options.counts) {
        for (const Mode& mode : modes) {
            if (!drawn(mode.key)) continue;
            const zvbench::FrameTiming timing =
                zvbench::timeFrames(options.frames, options.warmUp, [&] {
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                    loadView();
                    mode.draw(count);
                    gl.swap();
                });
            const std::string what =
                "bench_raw_boxes " + std::to_string(width) + "x" + std::to_string(height) + " " +
                std::to_string(count) + " boxes, " + mode.name +
                (keepFreedMemory ? ", kept memory" : "") +
                (spreadModes.count(mode.key)
                     ? ", " + std::to_string(boxBytes) + " bytes beside each box"
                     : std::string());
            zvbench::printTiming(quiet.out, what.c_str(), timing);
        }
    }
    glDeleteBuffers(static_cast<GLsizei>(ownBuffers.size()), ownBuffers.data());
    glDeleteBuffers(static_cast<GLsizei>(splitBuffers.size()), splitBuffers.data());
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    return 0;
}

// What every bare-GL floor sets up before it draws, in this order: no wait for the vertical
// blank, the libraries' lines kept out of the figures, freed memory kept for reuse when asked
// (as the game's program keeps it), and a GL context on a window a display shows. Header-only.
#pragma once

#include "DisplayCheck.h"
#include "FreedMemory.h"
#include "QuietOutput.h"
#include "SpritePixels.h"

#include "Support/GLTestContext.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace zvbench {

class RawBench {
public:
    // `program` heads the lines saying why it cannot draw.
    RawBench(const char* program, int width, int height, bool keepFreed)
        : settled(settle(keepFreed)), gl(width, height) {
        if (!gl.ok())
            std::fprintf(quiet.err, "%s: no GL context: run it under xvfb-run\n", program);
        else shown = drawsOnDisplay(program, quiet.err);
    }
    // False when there is nothing to measure on; the line saying why is written.
    bool ok() const { return shown; }

private:
    // Before the context: the driver reads the variable, and the context's memory is what the
    // setting is for.
    static bool settle(bool keepFreed) {
        setenv("vblank_mode", "0", 0);
        if (keepFreed) keepFreedMemory();
        return true;
    }
    bool settled; // declared first, so that settle runs before the members below are made

public:
    QuietOutput quiet;
    zvtest::GLTestContext gl;

private:
    bool shown = false;
};

// A program of the two sources, or 0 when it does not link.
inline GLuint linkedProgram(const char* vertexSource, const char* fragmentSource) {
    const auto compiled = [](GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        return shader;
    };
    const GLuint program = glCreateProgram();
    glAttachShader(program, compiled(GL_VERTEX_SHADER, vertexSource));
    glAttachShader(program, compiled(GL_FRAGMENT_SHADER, fragmentSource));
    glLinkProgram(program);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked ? program : 0;
}

// The sprite of `tint` as a texture, bound, clamped at its edges and read through `filter`.
inline GLuint makeSpriteTexture(int tint, GLint filter) {
    const std::vector<unsigned char> pixels = spritePixels(tint);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, SpriteSize, SpriteSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return texture;
}

// The state the engine's screens draw with: 2D projection (y down), blending, no depth test,
// no culling; texturing is the caller's.
inline void setUp2D(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glColor4f(1, 1, 1, 1);
    glClearColor(0, 0, 0, 0);
}

// `vertices` corners of quads (three floats each in `positions`, two in `coords`) in one draw,
// or in draws of at most `drawVertices` (0: one draw).
inline void drawTexturedQuads(const std::vector<float>& positions, const std::vector<float>& coords,
                              std::size_t vertices, std::size_t drawVertices) {
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, coords.data());
    const std::size_t step = drawVertices > 0 ? drawVertices : vertices;
    for (std::size_t first = 0; first < vertices; first += step)
        glDrawArrays(GL_QUADS, static_cast<GLint>(first),
                     static_cast<GLsizei>(std::min(step, vertices - first)));
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

} // namespace zvbench

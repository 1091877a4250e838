// GLMatrixStack: the OpenGL renderer's model-view stack, kept on the CPU in single precision
// with the same arithmetic the driver's own stack uses (each product in the same order), so
// a matrix reaches GL only when a draw or a query needs it, and a batched draw can transform
// its vertices here. A plain value: no GL call, nothing shared.
#pragma once

#include <cstddef>
#include <vector>

namespace Zivuvuri {

class GLMatrixStack {
public:
    // As deep as a stack may grow; a push beyond it is ignored, as GL ignores one past its own.
    static constexpr size_t MaxDepth = 1024;

    GLMatrixStack(); // one identity

    // The current matrix, 16 floats in GL's column-major order (translation in 12 to 14).
    const float* top() const { return stack.back().m; }
    // Levels on the stack, at least 1.
    size_t depth() const { return stack.size(); }
    // True when the first three columns of the current matrix are the identity's, bit for bit
    // (every zero +0): it only moves, or moves and projects. Kept with each level, as the
    // operations that change those columns leave them, so the draws and products that ask
    // (every sprite's) compare nothing.
    bool topUnturned() const { return stack.back().unturned; }
    // True when the last row is (0, 0, 0, 1): no point leaves the w = 1 plane. Inline: every
    // draw that may join a batch asks.
    bool isAffine() const {
        const float* m = top();
        return m[3] == 0 && m[7] == 0 && m[11] == 0 && m[15] == 1;
    }

    // False when the stack is full: nothing is pushed.
    bool push();
    // The last level is never popped (GL refuses to pop it too).
    void pop();

    void loadIdentity();
    // Each double is first converted to float, as glLoadMatrixd and glMultMatrixd do.
    void load(const double* m);
    void multiply(const double* m);
    void translate(float x, float y, float z);
    // A rotation of `degrees` about (x, y, z); about the z axis only, the exact matrix GL
    // builds for that case.
    void rotate(float degrees, float x, float y, float z);
    void scale(float x, float y, float z);
    // The first three columns replaced by those of a scale by (x, y, z), every other element
    // +0; the translation and the last row stay (a billboard).
    void replaceTurn(float x, float y, float z);

private:
    struct Level {
        float m[16];
        bool unturned; // topUnturned for this level
    };
    // Sets the top's unturned from its floats, after an operation that may turn it.
    void checkUnturned();
    // current = current x n (column-major), the product the driver forms.
    void multiplyBy(const float* n);

    std::vector<Level> stack;
};

} // namespace Zivuvuri

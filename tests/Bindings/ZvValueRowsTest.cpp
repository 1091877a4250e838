// The rows of the value classes (Vector2, Vector3, Matrix4, Quaternion, Color, Rectangle) and of
// String through the real interpreter: what each row computes, as tables of Lua expressions,
// with positions handed to the string searches as 32-bit cells.
#include "foundation/ZvMatrix4.h"
#include "foundation/ZvString.h"

#include "Bindings/RowFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Zivuvuri;

namespace {

// One table row: a Lua expression and the number it must give. A truth value is written as `and 1
// or 0` to fit, and several components are packed as decimal digits, so that 7, 8 and 9 read as
// 789 and a swapped pair shows.
struct NumberCase {
    const char* expression;
    double want;
    double tolerance; // 0: exactly
};

// The rows are called from Lua on globals that a setup script makes and that stay for the whole
// test; each test ends by deleting through the rows what its script made.
class ValueRows : public zvtest::RowFixture {
protected:
    // Runs `setup`, then compares every expression of the table with its number. The
    // expressions only read: what the setup made, the test frees.
    void expectNumbers(const std::string& setup, std::initializer_list<NumberCase> cases) {
        // A failed ASSERT returns from this helper alone: the table is skipped, but the calling
        // test goes on with its next line, deletes included, on globals the setup may not have
        // made.
        ASSERT_EQ(run(setup), "");
        for (const NumberCase& c : cases) {
            const double got = number(c.expression);
            // With EXPECT_EQ, 0 and -0 count as equal and NaN equals nothing, so a NaN result has
            // to be tested in Lua by comparing the value with itself. EXPECT lets the rest of the
            // table run after a mismatch, and the expression names the row that failed.
            if (c.tolerance == 0) EXPECT_EQ(got, c.want) << c.expression;
            else EXPECT_NEAR(got, c.want, c.tolerance) << c.expression;
        }
    }
};

} // namespace

// In 'abcb' the bytes sit at a 0, b 1, c 2, b 3. A forward search starts at the given position and
// a backward one ends there, and both report an index from the start of the string.
TEST_F(ValueRows, StringSearchesCountBytesAndMissAsMinusOne) {
    // Makes the Lua globals p0 to p10, each named after the position it holds, which the search
    // expressions below pass instead of plain Lua numbers.
    for (unsigned p : {0u, 1u, 2u, 4u, 7u, 10u}) cell("p" + std::to_string(p), p);
    cell("pmax", 0xFFFFFFFFu); // a 32-bit "to the end" read as 4294967295, not the 64-bit npos
    // Every call of text() writes the same key, so s keeps 'abcb' after the later calls just
    // because the value comes back as a copy. The accented letter is two UTF-8 bytes, which makes
    // that text 5 bytes for 4 letters.
    ASSERT_EQ(run(R"(
        cfg = V.Config()
        -- A String copy holding t, owned by the script.
        function text(t)
            V.Config_setStringValue(cfg, 'texts', 'k', t)
            return V.Config_getStringValue(cfg, 'texts', 'k')
        end
        s = text('abcb')
        accent = text('\195\169llo'); mixed = text('AbC')
    )"),
              "");
    // From 2 a forward search for 'b' skips the one at 1 and gives 3, while a backward one gives
    // 1. An empty needle is found at 4, the very end, but not at 7, past it. Backward searches
    // take a start past the end as the end, so p10 and pmax both give 3. For encodings, 0 gives
    // the size and 1, an unknown one, gives 0.
    const std::pair<const char*, double> cases[] = {
        {"V.String_find(s, 'b', p0)", 1},
        {"V.String_find(s, 'b', p2)", 3},
        {"V.String_find(s, 'x', p0)", -1},
        {"V.String_find(s, '', p7)", -1},
        {"V.String_find(s, '', p4)", 4},
        {"V.String_find(s, 'b', pmax)", -1},
        {"V.String_rfind(s, 'b', p10)", 3},
        {"V.String_rfind(s, 'b', pmax)", 3},
        {"V.String_rfind(s, 'b', p2)", 1},
        {"V.String_rfind(s, 'x', p10)", -1},
        {"V.String_find_last_of(s, 'bc', p2)", 2},
        {"V.String_find_last_of(s, '', p2)", -1},
        {"V.String_find_last_of(s, 'x', pmax)", -1},
        {"V.String_size(accent)", 5},
        {"V.String_length(accent)", 5},
        {"V.String_size(s)", 4},
        {"V.String_getDataSizeWithEncoding(s, 0)", 4},
        {"V.String_getDataSizeWithEncoding(s, 1)", 0},
    };
    for (const auto& [expression, want] : cases) EXPECT_EQ(number(expression), want) << expression;
    EXPECT_EQ(number("V.String_find(s, 'cb', p0)"), 2);
    // The second number is a length, not an end: two bytes from 1 are "bc". A length past the end,
    // as in the next check, is cut to what is left.
    EXPECT_EQ(eval("V.String_substr(s, p1, p2)"), "bc");
    EXPECT_EQ(eval("V.String_substr(s, p2, pmax)"), "cb");
    EXPECT_EQ(eval("V.String_substr(s, p10, p2)"), ""); // past the end: empty, no exception
    EXPECT_EQ(eval("V.String_toUpperCase(accent)"), "\xC3\xA9LLO"); // only ASCII letters change
    EXPECT_EQ(eval("V.String_toLowerCase(mixed)"), "abc");
    // Each match is replaced, and the longer replacement moves the rest along: 4 bytes become 6.
    EXPECT_EQ(eval("V.String_replace(s, 'b', '--')"), "a--c--");
    // The strings are copies apart from the config, so deleting the config would not free them;
    // each needs its own delete.
    EXPECT_EQ(run("V.delete_String(s); V.delete_String(accent); V.delete_String(mixed); "
                  "V.delete_Config(cfg)"),
              "");
}

TEST_F(ValueRows, StringBytesAreTheStringsOwnBuffer) {
    ASSERT_EQ(run("s = V.String(); t = V.String()"), "");
    // The C++ side looks at the very objects the script holds, so contents set or read here is
    // what the rows see. Both pointers are good only until the deletes at the end of the test.
    auto* s = static_cast<String*>(lua.pointer("s"));
    auto* t = static_cast<String*>(lua.pointer("t"));
    t->contents = "copied";
    // The pointer got from t goes straight into the setter of s, so the bytes pass between the
    // rows without becoming a Lua string.
    ASSERT_EQ(run("V.String_setDataWithEncoding(s, V.String_getDataWithEncoding(t, 0), 0)"), "");
    EXPECT_EQ(s->contents, "copied");
    // Both rows give the same address for one string, whichever of them is asked.
    EXPECT_EQ(eval("V.String_c_str(s) == V.String_getDataWithEncoding(s, 0)"), "true");
    // Only the 9 characters of the prefix are compared, since the address printed after them
    // differs from run to run.
    EXPECT_EQ(lua.eval("V.String_c_str(s)").substr(0, 9),
              "userdata:"); // a pointer, not a Lua string
    ASSERT_EQ(run("V.String_setDataWithEncoding(s, V.String_c_str(t), 1)"),
              ""); // unknown: no change
    EXPECT_EQ(s->contents, "copied");
    // A static row still takes an object in first place, and nil will do. The double nearest to
    // 1.005 lies just under it, so two decimals give 1.00 and not 1.01.
    EXPECT_EQ(eval("V.String_NumberToString(nil, -1.005)"), "-1.00");
    EXPECT_EQ(run("V.delete_String(s); V.delete_String(t)"), "");
}

TEST_F(ValueRows, Vector2Rows) {
    // angle is the second direction less the first, wrapped: c lies just below the negative x axis
    // and d just above, so the plain difference of about 6.283 becomes -0.0002. The distance from
    // (3, 4) to (1, 0) is the root of 2 * 2 + 4 * 4 = 20, and the cross product of a and e is 1 *
    // 4 - 0 * 3 = 4.
    expectNumbers(R"(
        a = V.Vector2(1, 0); b = V.Vector2(0, 1)
        c = V.Vector2(-1, -0.0001); d = V.Vector2(-1, 0.0001)
        e = V.Vector2(3, 4); n = V.Vector2(3, 4); V.Vector2_Normalize(n)
        s = V.Vector2(0, 0); V.Vector2_set(s, 5, -6)
    )",
                  {
                      {"V.Vector2_angle(a, b)", 1.5707963, 1e-7},
                      {"V.Vector2_angle(c, d)", -0.0002, 1e-7}, // not about 6.283
                      {"V.Vector2_length(e)", 5, 0},
                      {"V.Vector2_distance(e, a)", std::sqrt(20.0), 1e-6},
                      {"V.Vector2_dot(e, b)", 4, 0},
                      {"V.Vector2_crossProduct(a, e)", 4, 0},
                      {"V.Vector2_get_x(n)", 0.6, 1e-12},
                      {"V.Vector2_get_y(n)", 0.8, 1e-12},
                      {"V.Vector2_get_x(s)", 5, 0},
                      {"V.Vector2_get_y(s)", -6, 0},
                  });
    EXPECT_EQ(run("for _, v in ipairs{a, b, c, d, e, n, s} do V.delete_Vector2(v) end"), "");
}

TEST_F(ValueRows, Vector3Rows) {
    // A vector of no length has no direction, yet angleBetween answers a quarter turn for it, the
    // same value as for the perpendicular i and j, and no NaN. i cross j gives k, so the
    // handedness is checked too.
    expectNumbers(
        R"(
        a = V.Vector3(1, 2, 2); zero = V.Vector3(0, 0, 0)
        i = V.Vector3(1, 0, 0); j = V.Vector3(0, 1, 0)
        k = V.Vector3_crossProduct(i, j)
        n = V.Vector3(0, 3, 4); V.Vector3_Normalize(n)
        s = V.Vector3(0, 0, 0); V.Vector3_set(s, 7, 8, 9)
    )",
        {
            {"V.Vector3_length(a)", 3, 0},
            {"V.Vector3_get_x(k)", 0, 0},
            {"V.Vector3_get_y(k)", 0, 0},
            {"V.Vector3_get_z(k)", 1, 0},
            {"V.Vector3_angleBetween(a, zero)", 1.5707963705062866, 0}, // the single-precision pi/2
            {"V.Vector3_angleBetween(i, j)", 1.5707963705062866, 0},
            {"V.Vector3_dot(a, a)", 9, 0},
            {"V.Vector3_distance(a, zero)", 3, 0},
            {"V.Vector3_get_y(n)", 0.6, 1e-12},
            {"V.Vector3_get_z(n)", 0.8, 1e-12},
            {"V.Vector3_get_x(s) * 100 + V.Vector3_get_y(s) * 10 + V.Vector3_get_z(s)", 789, 0},
        });
    // k was made by crossProduct, not by a constructor call, and is the script's to delete all the
    // same.
    EXPECT_EQ(run("for _, v in ipairs{a, zero, i, j, k, n, s} do V.delete_Vector3(v) end"), "");
}

TEST_F(ValueRows, Matrix4Rows) {
    // The three cells start at 99 so that the zeros read back later can only have been written by
    // getEulerAngles.
    numberCell("ax", 99);
    numberCell("ay", 99);
    numberCell("az", 99);
    // rotateVector leaves the translation out: m is moved by (4, 5, 6) and still returns (1, 2,
    // 3). The inverse sits at (-4, -5, -6), packed as -456, and scaling (1, 2, 3) by itself gives
    // 1, 4, 9. id is moved first so that identity has something to clear.
    expectNumbers(
        R"(
        m = V.Matrix4(); V.Matrix4_setPosition(m, 4, 5, 6)
        v = V.Vector3(1, 2, 3)
        r = V.Matrix4_rotateVector(m, v)       -- a matrix that only translates
        pos = V.Matrix4_getPosition(m)
        inv = V.Matrix4_inverse(m); invPos = V.Matrix4_getPosition(inv)
        sc = V.Matrix4(); V.Matrix4_setScale(sc, v); scaled = V.Matrix4_rotateVector(sc, v)
        id = V.Matrix4(); V.Matrix4_setPosition(id, 1, 1, 1); V.Matrix4_identity(id); idPos = V.Matrix4_getPosition(id)
        V.Matrix4_getEulerAngles(id, ax, ay, az)
    )",
        {
            {"V.Vector3_get_x(r) * 100 + V.Vector3_get_y(r) * 10 + V.Vector3_get_z(r)", 123, 0},
            {"V.Vector3_get_x(pos) * 100 + V.Vector3_get_y(pos) * 10 + V.Vector3_get_z(pos)", 456,
             0},
            {"V.Vector3_get_x(invPos) * 100 + V.Vector3_get_y(invPos) * 10 + "
             "V.Vector3_get_z(invPos)",
             -456, 0},
            {"V.Vector3_get_x(scaled) * 100 + V.Vector3_get_y(scaled) * 10 + "
             "V.Vector3_get_z(scaled)",
             149, 0},
            {"V.Vector3_get_x(idPos) + V.Vector3_get_y(idPos) + V.Vector3_get_z(idPos)", 0, 0},
        });
    auto* ax = static_cast<Number*>(lua.pointer("ax"));
    // This comparison holds for -0 as well, so the sign needs the separate check that follows.
    EXPECT_EQ(*ax, 0.0);
    EXPECT_TRUE(std::signbit(*ax)); // -0 for the identity
    EXPECT_EQ(*static_cast<Number*>(lua.pointer("ay")), 0.0);
    EXPECT_EQ(*static_cast<Number*>(lua.pointer("az")), 0.0);
    // inverseAffine takes its translation from elements 3, 7 and 11 (0 here).
    ASSERT_EQ(run("aff = V.Matrix4_inverseAffine(m)"), "");
    // m was moved by 4 along x, yet element 12 is 0 here, where the full inverse above has a
    // position of -4. The two inverses can't be swapped for a matrix moved by setPosition.
    auto* affine = static_cast<Matrix4*>(lua.pointer("aff"));
    EXPECT_EQ(affine->m[12], 0.0);
    EXPECT_EQ(affine->m[0], 1.0);
    // getPosition and rotateVector return new vectors, so these are freed along with the matrices.
    EXPECT_EQ(
        run("for _, x in ipairs{m, inv, sc, id, aff} do V.delete_Matrix4(x) end "
            "for _, x in ipairs{v, r, pos, invPos, scaled, idPos} do V.delete_Vector3(x) end"),
        "");
}

// Row names that differ only in the case of a letter are different functions: Inverse turns a zero
// quaternion into zero, inverse divides by its norm and gives NaN.
TEST_F(ValueRows, QuaternionRowsKeepWFirstAndTheTwoInverses) {
    // a, b and still start with 0.5 everywhere, so a call that writes shows: a and b become (1, 0,
    // 0, 0), while still keeps its sum of 2 through lookAt and ToAngleAxis. FromAngleAxis takes
    // radians and createFromAxisAngle degrees, so pi and 180 give the same half turn. Norm is the
    // sum of squares without a root, 1 + 4 + 9 + 16 = 30, and InvSqrt is an approximation,
    // 0.4991535 for an exact 0.5.
    expectNumbers(
        R"(
        q = V.Quaternion(1, 0, 0, 0)
        two = V.Quaternion(2, 0, 0, 0); half = V.Quaternion_inverse(two)
        zero = V.Quaternion(0, 0, 0, 0)
        guarded = V.Quaternion_Inverse(zero); unguarded = V.Quaternion_inverse(zero)
        id = V.Matrix4()
        a = V.Quaternion(0.5, 0.5, 0.5, 0.5); V.Quaternion_setFromMatrix(a, id)
        b = V.Quaternion(0.5, 0.5, 0.5, 0.5); V.Quaternion_createFromMatrix(b, id)
        order = V.Quaternion(1, 2, 3, 4)
        s = V.Quaternion(0, 0, 0, 0); V.Quaternion_set(s, 4, 3, 2, 1)
        axis = V.Vector3(0, 0, 1)
        half_turn = V.Quaternion(1, 0, 0, 0); V.Quaternion_FromAngleAxis(half_turn, math.pi, axis)
        deg = V.Quaternion(1, 0, 0, 0); V.Quaternion_createFromAxisAngle(deg, 0, 0, 1, 180)
        still = V.Quaternion(0.5, 0.5, 0.5, 0.5)
        V.Quaternion_lookAt(still, axis, axis); V.Quaternion_ToAngleAxis(still, 3, axis)
        rot = V.Quaternion_createMatrix(q)
    )",
        {
            {"V.Quaternion_get_w(q)", 1, 0},
            {"V.Quaternion_get_x(q) + V.Quaternion_get_y(q) + V.Quaternion_get_z(q)", 0, 0},
            {"V.Quaternion_get_w(half)", 0.5, 0},
            {"V.Quaternion_get_w(guarded)", 0, 0},
            {"V.Quaternion_get_w(unguarded) ~= V.Quaternion_get_w(unguarded) and 1 or 0", 1,
             0}, // NaN
            {"V.Quaternion_get_w(a)", 1, 0},
            {"math.abs(V.Quaternion_get_x(a)) + math.abs(V.Quaternion_get_y(a)) + "
             "math.abs(V.Quaternion_get_z(a))",
             0, 0},
            {"V.Quaternion_get_w(b)", 1, 0},
            {"math.abs(V.Quaternion_get_x(b)) + math.abs(V.Quaternion_get_y(b)) + "
             "math.abs(V.Quaternion_get_z(b))",
             0, 0},
            {"V.Quaternion_get_w(order) * 1000 + V.Quaternion_get_x(order) * 100 + "
             "V.Quaternion_get_y(order) * 10 + V.Quaternion_get_z(order)",
             1234, 0},
            {"V.Quaternion_get_w(s) * 1000 + V.Quaternion_get_x(s) * 100 + V.Quaternion_get_y(s) * "
             "10 + V.Quaternion_get_z(s)",
             4321, 0},
            {"V.Quaternion_InvSqrt(q, 4)", 0.4991535, 1e-7},
            {"V.Quaternion_InvSqrt(q, 1)", 0.9983071, 1e-7},
            {"V.Quaternion_Dot(order, order)", 30, 0},
            {"V.Quaternion_Norm(order)", 30, 0},
            {"V.Quaternion_get_z(half_turn)", 1, 1e-12},
            {"V.Quaternion_get_w(half_turn)", 0, 1e-12},
            {"V.Quaternion_get_z(deg)", 1, 1e-12},
            {"V.Quaternion_get_w(still) + V.Quaternion_get_x(still) + V.Quaternion_get_y(still) + "
             "V.Quaternion_get_z(still)",
             2, 0},
            {"V.Vector3_get_z(axis)", 1,
             0}, // a reference parameter gets a copy: nothing written back
        });
    // q turns nothing, so its matrix must match a default Matrix4 in all 16 elements.
    const Matrix4* rotation = static_cast<Matrix4*>(lua.pointer("rot"));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(rotation->m[i], Matrix4().m[i]) << i;
    // normalize returns the length from before the change, the root that Norm leaves out, and
    // scales the quaternion in place. It runs after the table because it alters two.
    EXPECT_EQ(number("V.Quaternion_normalize(two)"), 2);
    EXPECT_EQ(number("V.Quaternion_get_w(two)"), 1);
    EXPECT_EQ(run("for _, x in ipairs{q, two, half, zero, guarded, unguarded, a, b, order, s, "
                  "half_turn, deg, still} do "
                  "V.delete_Quaternion(x) end V.delete_Matrix4(id); V.delete_Matrix4(rot); "
                  "V.delete_Vector3(axis)"),
              "");
}

TEST_F(ValueRows, QuaternionStaticInterpolationsAndLogarithms) {
    // Static rows take nil in the object's place. Halfway to a half turn is a quarter turn, whose
    // w and z are both cos 45 degrees, the root of 0.5. Exp undoes Log, so z comes back as 1.
    expectNumbers(R"(
        p = V.Quaternion(1, 0, 0, 0)
        q = V.Quaternion(0, 0, 0, 1)                      -- half a turn about z
        mid = V.Quaternion_Slerp(nil, 0.5, p, q)
        sq = V.Quaternion_Squad(nil, 0, p, p, q, q, false)
        lg = V.Quaternion_Log(q); ex = V.Quaternion_Exp(lg)
    )",
                  {
                      {"V.Quaternion_get_w(mid)", std::sqrt(0.5), 1e-6},
                      {"V.Quaternion_get_z(mid)", std::sqrt(0.5), 1e-6},
                      {"V.Quaternion_get_w(sq)", 1, 1e-6}, // squad starts at p
                      {"V.Quaternion_get_z(ex)", 1, 1e-6},
                  });
    EXPECT_EQ(run("for _, x in ipairs{p, q, mid, sq, lg, ex} do V.delete_Quaternion(x) end"), "");
}

TEST_F(ValueRows, ColorAndRectangleRows) {
    // Byte channels are divided by 255: 51 gives 0.2 and 102 gives 0.4. r0 is summed inside the
    // setup because the table runs after it, when setRect has already replaced the zeros. The
    // alpha of rgb is set before setColorRGB so that keeping it can be seen. The brightness of
    // four, 0.2, equals the mean of 0.1, 0.2 and 0.3, with alpha left out.
    expectNumbers(R"(
        c = V.Color()
        rgba = V.Color(); V.Color_setColorRGBA(rgba, 255, 0, 51, 102)
        rgb = V.Color(); V.Color_set_a(rgb, 0.25); V.Color_setColorRGB(rgb, 0, 255, 0)
        four = V.Color(); V.Color_setColor(four, 0.1, 0.2, 0.3, 0.4)
        hsv = V.Color(); V.Color_setColorHSV(hsv, 240, 1, 1)
        hex = V.Color(); V.Color_setColorHexRGB(hex, 2^24 * 255)
        rnd = V.Color(); V.Color_Random(rnd)
        r = V.Rectangle(); r0 = V.Rectangle_get_x(r) + V.Rectangle_get_y(r) + V.Rectangle_get_w(r) + V.Rectangle_get_h(r)
        V.Rectangle_setRect(r, 1, 2, 3, 4)
    )",
                  {
                      {"V.Color_get_r(c) + V.Color_get_g(c) + V.Color_get_b(c) + V.Color_get_a(c)",
                       4, 0}, // opaque white
                      {"V.Color_get_r(rgba)", 1, 0},
                      {"V.Color_get_b(rgba)", 0.2, 1e-12},
                      {"V.Color_get_a(rgba)", 0.4, 1e-12},
                      {"V.Color_get_g(rgb)", 1, 0},
                      {"V.Color_get_a(rgb)", 0.25, 0}, // setColorRGB keeps alpha
                      {"V.Color_get_b(four) * 10", 3, 1e-12},
                      {"V.Color_get_a(four)", 0.4, 0},
                      {"V.Color_get_b(hsv)", 1, 1e-12},
                      {"V.Color_getHue(hsv)", 240, 1e-9},
                      {"V.Color_getSaturation(hsv)", 1, 1e-12},
                      {"V.Color_getValue(hsv)", 1, 0},
                      {"V.Color_getBrightness(four)", 0.2, 1e-12},
                      {"V.Color_get_r(hex)", 1, 0}, // red in the top byte for this layout
                      {"(V.Color_get_r(rnd) >= 0 and V.Color_get_r(rnd) <= 1 and "
                       "V.Color_get_a(rnd) == 1) and 1 or 0",
                       1, 0},
                      {"r0", 0, 0},
                      {"V.Rectangle_get_x(r) * 1000 + V.Rectangle_get_y(r) * 100 + "
                       "V.Rectangle_get_w(r) * 10 + V.Rectangle_get_h(r)",
                       1234, 0},
                  });
    // Changed only after the table, which still needs the height of 4 for its packed 1234.
    ASSERT_EQ(run("V.Rectangle_set_h(r, 9)"), "");
    EXPECT_EQ(number("V.Rectangle_get_h(r)"), 9);
    EXPECT_EQ(run("for _, x in ipairs{c, rgba, rgb, four, hsv, hex, rnd} do V.delete_Color(x) end "
                  "V.delete_Rectangle(r)"),
              "");
}

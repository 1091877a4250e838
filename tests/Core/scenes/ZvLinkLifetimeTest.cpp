// Links no script row reaches, whose object goes first: the two entities a screen line follows
// (headless). Whatever goes is followed at once by a new object of its kind, which the group's
// ASan options (no quarantine) usually put at the very address of the old one: a link that kept
// a freed pointer then reaches the newcomer, and one that reads freed memory is reported.
#include "render/ZvMesh.h"
#include "render/ZvPolygon.h"
#include "render/ZvVertex.h"
#include "screens/ZvScreenEntity.h"
#include "screens/ZvScreenLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace Zivuvuri;

namespace {

// A line following a at (1, 2) and b at (4, 6), one of them deleted and a newcomer made at
// (9, 9): the line stays as the last update left it, at (1, 2) with its end (3, 4) from there,
// as a line with a target missing does.
TEST(LinkLifetimes, AScreenLineWhoseEntityWentStaysWhereItWas) {
    for (bool firstGoes : {true, false}) {
        SCOPED_TRACE(firstGoes ? "the first entity deleted" : "the second entity deleted");
        auto* a = new ScreenEntity();
        auto* b = new ScreenEntity();
        a->setPosition(1, 2);
        b->setPosition(4, 6);
        ScreenLine line(a, b);
        line.Update();
        delete (firstGoes ? a : b);
        std::unique_ptr<ScreenEntity> reborn(new ScreenEntity());
        reborn->setPosition(9, 9);

        line.Update();
        const Vertex* end = line.getMesh()->getPolygon(0)->getVertex(1);
        EXPECT_EQ(std::vector<Number>({line.getPosition().x, line.getPosition().y, end->x, end->y}),
                  std::vector<Number>({1, 2, 3, 4}));
        delete (firstGoes ? b : a);
    }
}

// The line writes its end point into its mesh's polygon, which a script may clear away: the
// next update writes into neither the freed vertex nor a polygon born where it was.
TEST(LinkLifetimes, AScreenLineWhoseMeshWasClearedWritesNoEndPoint) {
    ScreenEntity a, b;
    b.setPosition(4, 6);
    ScreenLine line(&a, &b);
    line.getMesh()->clearMesh();
    std::unique_ptr<Polygon> reborn(new Polygon());
    reborn->addVertex(0, 0, 0, 0, 0);
    reborn->addVertex(0, 0, 0, 1, 0);
    line.Update();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(std::vector<Number>({reborn->getVertex(i)->x, reborn->getVertex(i)->y}),
                  std::vector<Number>({0, 0}))
            << i;
}

} // namespace

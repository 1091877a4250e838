// The marks a screen's order counts holes with, against a plain vector of flags: random marks
// and unmarks over slots that grow past each doubling, every count below checked, clear among
// them.
#include "screens/ZvSlotMarks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Zivuvuri::SlotMarks;

TEST(SlotMarks, CountsBelowEverySlotAsAPlainScanDoes) {
    std::mt19937 random(4711);
    SlotMarks marks;
    std::vector<bool> model;
    for (int step = 0; step < 20000; step++) {
        const std::size_t reach = step < 10000 ? 300 : 3000; // the second half grows the marks
        const std::size_t slot = random() % reach;
        const unsigned what = random() % 100;
        if (model.size() <= slot) model.resize(slot + 1, false);
        if (what == 0) {
            marks.clear();
            model.assign(model.size(), false);
        } else if (what < 55) {
            marks.mark(slot);
            model[slot] = true;
        } else {
            marks.unmark(slot);
            model[slot] = false;
        }
        if (step % 97 != 0) continue;
        std::size_t below = 0;
        for (std::size_t s = 0; s <= model.size() + 70; s++) {
            ASSERT_EQ(marks.below(s), below) << "step " << step << ", slot " << s;
            const bool marked = s < model.size() && model[s];
            ASSERT_EQ(marks.marked(s), marked) << "step " << step << ", slot " << s;
            below += marked ? 1 : 0;
        }
        ASSERT_EQ(marks.empty(), below == 0);
    }
}

/*
 * Checks TRowList, a chunked list of 64-bit row identifiers, against a std::vector through 6000
 * random inserts, erases and IndexOf lookups. It then tests LowerBound on a sorted list and reuse
 * of a list emptied by erasing. All values are distinct, so each IndexOf has exactly one right
 * answer.
 */
#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

#include "data/engine/engine_rowlist.h"

// The chunked list against a plain vector, through enough inserts and erases to split and
// empty chunks, with the identifier map both unbuilt and built.
TEST(RowList, BehavesLikeAVector)
{
    // Seed 7 gives the same sequence on every run, so a failing step repeats.
    QRandomGenerator random(7);
    std::vector<qint64> reference;
    for (qint64 i = 0; i < 3000; ++i)
        reference.push_back(i * 2);
    TRowList list;
    list.Assign(reference);
    // New values start at 100000, above the even starting values 0 to 5998, so they never collide.
    qint64 next = 100000;
    for (int step = 0; step < 6000; ++step) {
        const int op = int(random.bounded(10));
        // Ops 0 to 4 insert, 5 to 7 erase and 8 to 9 look up; an empty list always inserts, as
        // there is nothing to erase or find.
        if (op < 5 || reference.empty()) {
            // at may equal the size, which appends.
            const int at = int(random.bounded(int(reference.size()) + 1));
            reference.insert(reference.begin() + at, next);
            list.Insert(at, next++);
        } else if (op < 8) {
            const int at = int(random.bounded(int(reference.size())));
            reference.erase(reference.begin() + at);
            list.Erase(at);
        } else {
            const int at = int(random.bounded(int(reference.size())));
            ASSERT_EQ(list.IndexOf(reference[size_t(at)]), at) << "step " << step;
        }
        ASSERT_EQ(list.Size(), int(reference.size()));
    }
    for (int i = 0; i < int(reference.size()); ++i)
        ASSERT_EQ(list.At(i), reference[size_t(i)]);
    EXPECT_EQ(list.IndexOf(-5), -1);
    // A missing value and an out-of-range position both give -1.
    EXPECT_EQ(list.At(list.Size()), -1);

    std::vector<qint64> sorted = {1, 5, 9, 20};
    list.Assign(sorted);
    // LowerBound returns the first position whose value is not less: 6 gives 2 (the 9), 0 gives 0,
    // and 99 gives 4, the size.
    EXPECT_EQ(list.LowerBound(6), 2);
    EXPECT_EQ(list.LowerBound(0), 0);
    EXPECT_EQ(list.LowerBound(99), 4);
    // The list is erased down to nothing and then must accept an insert and find it.
    while (list.Size() > 0)
        list.Erase(0);
    list.Insert(0, 3);
    EXPECT_EQ(list.IndexOf(3), 0);
}

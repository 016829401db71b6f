/*
 * Drives a fixed-size ring of snapshots through saving, undo, redo and reset. Saving hands out a
 * slot for the caller to fill and makes it the current snapshot, with a stamp one higher than
 * before. Undo and redo move to the neighbouring snapshot and return it, or return null and stay
 * put. The current snapshot counts as stored, so n snapshots allow n - 1 undos.
 */
#include <gtest/gtest.h>

#include "numerics/undo_ring.h"

using namespace kestrane;

namespace KESTRANE_UNITY_ID {

template <int N>
void saveValue(UndoRing<int, N> &ring, int v)
{
    ring.save() = v;
}

template <int N>
int undoValue(UndoRing<int, N> &ring)
{
    // Null becomes -999, so no test may save that value.
    const int *s = ring.undo();
    return s ? *s : -999;
}

template <int N>
int redoValue(UndoRing<int, N> &ring)
{
    const int *s = ring.redo();
    return s ? *s : -999;
}

TEST(UndoRing, EmptyRingDoesNothing)
{
    UndoRing<int, 30> ring;
    EXPECT_EQ(ring.undo(), nullptr);
    EXPECT_EQ(ring.redo(), nullptr);
    EXPECT_FALSE(ring.modified());
    EXPECT_EQ(ring.currentStamp(), 0);
}

TEST(UndoRing, UndoRedoWalkTheStamps)
{
    UndoRing<int, 30> ring;
    saveValue(ring, 1);
    saveValue(ring, 2);
    saveValue(ring, 3);
    EXPECT_TRUE(ring.modified());
    EXPECT_EQ(undoValue(ring), 2);
    EXPECT_EQ(undoValue(ring), 1);
    EXPECT_EQ(undoValue(ring), -999);
    EXPECT_EQ(redoValue(ring), 2);
    EXPECT_EQ(redoValue(ring), 3);
    EXPECT_EQ(redoValue(ring), -999);
}

TEST(UndoRing, SavingAfterUndoForgetsTheRedoBranch)
{
    UndoRing<int, 30> ring;
    saveValue(ring, 'A');
    saveValue(ring, 'B');
    EXPECT_EQ(undoValue(ring), 'A');
    saveValue(ring, 'C');
    EXPECT_FALSE(ring.canRedo());
    EXPECT_EQ(redoValue(ring), -999);
    EXPECT_EQ(undoValue(ring), 'A');
    EXPECT_EQ(redoValue(ring), 'C');
    // B's slot was emptied and reused first: it is the lowest empty slot.
    EXPECT_EQ(ring.filled(), 2);
}

TEST(UndoRing, FullRingOverwritesTheOldest)
{
    UndoRing<int, 30> ring;
    for (int i = 1; i <= 31; ++i)
        saveValue(ring, i);
    // Snapshots 2 to 31 remain, which leaves 29 steps back from the current one.
    EXPECT_EQ(ring.filled(), 30);
    int undone = 0;
    while (ring.undo() != nullptr)
        ++undone;
    EXPECT_EQ(undone, 29);
    EXPECT_EQ(*ring.redo(), 3); // snapshot 1 was overwritten, 2 is shown now
}

TEST(UndoRing, ResetKeepsTheStampGrowing)
{
    UndoRing<int, 30> ring;
    saveValue(ring, 1);
    saveValue(ring, 2);
    // Reset empties the slots but keeps the stamp at 2, so the next save gets 3 and goes into slot
    // 0.
    ring.reset();
    EXPECT_FALSE(ring.modified());
    EXPECT_EQ(ring.filled(), 0);
    EXPECT_EQ(ring.undo(), nullptr);
    EXPECT_EQ(ring.currentStamp(), 2);
    saveValue(ring, 7);
    EXPECT_EQ(ring.currentStamp(), 3);
    EXPECT_EQ(ring.stamp(0), 3);
    EXPECT_EQ(ring.undo(), nullptr);
}

// The polygon chart's ring: 125 slots, stamps restarted at each new model.
TEST(UndoRing, LargeRingRestartedAtEachModel)
{
    UndoRing<int, 125> ring;
    // Resetting to -1 gives the first save stamp 0, so here each stamp equals the saved value.
    // After 130 saves in 125 slots, stamps 5 to 129 remain.
    ring.reset(-1);
    for (int i = 0; i < 130; ++i)
        saveValue(ring, i);
    EXPECT_EQ(ring.currentStamp(), 129);
    int last = 129;
    while (const int *s = ring.undo())
        last = *s;
    EXPECT_EQ(last, 5); // stamps 0 to 4 are gone
    ring.reset(-1);
    saveValue(ring, 42);
    EXPECT_EQ(ring.currentStamp(), 0);
    EXPECT_EQ(ring.stamp(0), 0);
}

TEST(UndoRing, TwoUndosThenAnEdit)
{
    UndoRing<int, 125> ring;
    ring.reset(-1);
    for (int i = 0; i <= 3; ++i)
        saveValue(ring, i); // new model and three edits
    EXPECT_EQ(undoValue(ring), 2);
    EXPECT_EQ(undoValue(ring), 1);
    // Saving while 1 is current drops 2 and 3, so 10 follows 1 directly.
    saveValue(ring, 10);
    EXPECT_EQ(redoValue(ring), -999);
    EXPECT_EQ(undoValue(ring), 1);
}

}  // namespace KESTRANE_UNITY_ID

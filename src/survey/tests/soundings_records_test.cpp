#include <gtest/gtest.h>

#include "survey/soundings.h"

using namespace kestrane;

TEST(SoundingRecords, NewWaveformIsAnUnsetParametricPulse)
{
    const timerecord w;
    EXPECT_EQ(w.wavekind, kWaveParametric);
    EXPECT_EQ(w.pulselen, -1.0);
    EXPECT_EQ(w.offtime, -1.0);
    EXPECT_EQ(w.periods, 1);
    EXPECT_EQ(w.unipolar, 0);
    EXPECT_EQ(w.rampon, 0.0);
    EXPECT_EQ(w.rampoff, 0.0);
    EXPECT_TRUE(w.events.empty());
    EXPECT_TRUE(w.waveform.empty());
}

TEST(SoundingRecords, DataRowsFollowTheCombinationMode)
{
    struct Case {
        int mode;
        int receivers;
        int rows;
    };
    const Case cases[] = {{0, 3, 3}, {1, 3, 1}, {2, 2, 1}, {3, 2, 2}, {4, 4, 4}, {6, 3, 3}, {0, 0, 0}};
    for (const Case &c : cases) {
        multireceiver tx;
        tx.mode = c.mode;
        tx.receivers.resize(c.receivers);
        EXPECT_EQ(DataRowCount(tx), c.rows) << "mode " << c.mode;
    }
}

TEST(SoundingRecords, DataGrowWithTheTimesAndKeepWhatIsThere)
{
    StationData s;
    ResizeSoundingData(s, 2, 3);
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(s.dobs[c].size(), 2u);
        ASSERT_EQ(s.dobs[c][1].size(), 3u);
        EXPECT_EQ(s.dobs[c][1][2], kMissing);
        EXPECT_EQ(s.dcalc[c][0][0], kMissing);
        EXPECT_EQ(s.dweight[c][1][0], 1.0);
    }
    s.dobs[1][1][2] = 5.0;
    s.dweight[1][1][2] = 0.5;

    // A sixth time appears in the file: the old values stay, the new column is empty.
    ResizeSoundingData(s, 2, 6);
    EXPECT_EQ(s.dobs[1][1][2], 5.0);
    EXPECT_EQ(s.dweight[1][1][2], 0.5);
    EXPECT_EQ(s.dobs[1][1][5], kMissing);
    EXPECT_EQ(s.dweight[0][0][5], 1.0);

    // Hundreds of times are no limit.
    ResizeSoundingData(s, 2, 1500);
    EXPECT_EQ(s.dcalc[1][0].size(), 1500u);
    EXPECT_EQ(s.dobs[1][1][2], 5.0);

    // Cutting to fewer times drops the columns beyond them; the derived arrays are left alone.
    ResizeSoundingData(s, 1, 2);
    EXPECT_EQ(s.dobs[1].size(), 1u);
    EXPECT_EQ(s.dobs[1][0].size(), 2u);
    EXPECT_TRUE(s.dindex[1].empty());
    EXPECT_TRUE(s.dlast[1].empty());
}

#pragma once
// A fixed ring of model snapshots stamped by age. Saving after an undo forgets the states that
// could have been redone; when every slot is taken the oldest snapshot is overwritten. The slot
// order says nothing about age: only the stamps do.

#include <array>

namespace kestrane {

template <class Snapshot, int N>
class UndoRing {
    static_assert(N > 0, "an undo ring needs at least one slot");

public:
    static constexpr int kCapacity = N;
    static constexpr int kEmpty = -1;

    UndoRing() { m_stamps.fill(kEmpty); }

    // Empties every slot. The current stamp is kept, so stamps keep growing over the owner's life.
    void reset()
    {
        m_stamps.fill(kEmpty);
        for (Snapshot &s : m_slots)
            s = Snapshot{};
        m_modified = false;
    }
    // Empties every slot and restarts the stamps: the next save gets stamp + 1.
    void reset(int stamp)
    {
        reset();
        m_current = stamp;
    }

    // Stamps the slot for a new snapshot and returns it; the caller overwrites every field.
    Snapshot &save()
    {
        m_modified = true;
        for (int &s : m_stamps) {
            if (s > m_current)
                s = kEmpty;
        }
        // The smallest stamp: empty slots first, the lowest index among equals.
        int chosen = 0;
        for (int i = 1; i < N; ++i) {
            if (m_stamps[i] < m_stamps[chosen])
                chosen = i;
        }
        ++m_current;
        m_stamps[chosen] = m_current;
        return m_slots[chosen];
    }

    // The snapshot one step older (undo) or newer (redo) than the state shown, now current;
    // nullptr when the ring does not hold it.
    const Snapshot *undo() { return stepTo(m_current - 1); }
    const Snapshot *redo() { return stepTo(m_current + 1); }

    bool canUndo() const { return find(m_current - 1) >= 0; }
    bool canRedo() const { return find(m_current + 1) >= 0; }

    int currentStamp() const { return m_current; }
    int stamp(int slot) const { return m_stamps[slot]; }
    const Snapshot &slot(int i) const { return m_slots[i]; }
    bool modified() const { return m_modified; }
    // Number of slots holding a snapshot.
    int filled() const
    {
        int n = 0;
        for (int s : m_stamps)
            n += s != kEmpty ? 1 : 0;
        return n;
    }

private:
    int find(int stamp) const
    {
        if (stamp == kEmpty)
            return -1;
        for (int i = 0; i < N; ++i) {
            if (m_stamps[i] == stamp)
                return i;
        }
        return -1;
    }
    const Snapshot *stepTo(int stamp)
    {
        const int i = find(stamp);
        if (i < 0)
            return nullptr;
        m_current = stamp;
        return &m_slots[i];
    }

    std::array<int, N> m_stamps{};
    std::array<Snapshot, N> m_slots{};
    int m_current = 0;
    bool m_modified = false;
};

} // namespace kestrane

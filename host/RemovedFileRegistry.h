// The files an abnormal end removes. The handlers that remove them run in the middle of
// anything (a signal, a console event, an unhandled exception), so they may only read the
// registry: each entry is a fixed buffer, filled before it is marked in use.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string_view>

namespace type274run {

template <typename Char>
class RemovedFileRegistry {
public:
    static constexpr int noSlot = -1;

    // The slot that now holds `path`, or noSlot when the path is too long or every slot is taken.
    int add(std::basic_string_view<Char> path) {
        if (path.size() >= longestPath) return noSlot;
        for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
            Entry& entry = entries_[slot];
            if (entry.inUse.load()) continue;
            path.copy(entry.path, path.size());
            entry.path[path.size()] = Char{};
            entry.inUse.store(true);
            return static_cast<int>(slot);
        }
        return noSlot;
    }

    void release(int slot) {
        if (slot != noSlot) entries_[static_cast<std::size_t>(slot)].inUse.store(false);
    }

    // Calls remove(path) for every file in use; safe in a signal handler when `remove` is.
    template <typename Remove>
    void removeAll(Remove remove) {
        for (Entry& entry : entries_) {
            if (entry.inUse.load()) remove(entry.path);
        }
    }

private:
    static constexpr std::size_t slots = 8;
    static constexpr std::size_t longestPath = 4096;
    struct Entry {
        std::atomic<bool> inUse{false};
        Char path[longestPath] = {};
    };
    std::array<Entry, slots> entries_;
};

}  // namespace type274run

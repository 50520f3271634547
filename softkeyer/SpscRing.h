#pragma once

#include <atomic>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace zpt::softkeyer {

// A bounded queue between exactly one producing and one consuming thread. Its
// room is taken when it is made; pushing and taking copy plain values and
// neither waits, locks nor allocates, so a sound card's thread may take part.
template <typename T>
class SpscRing {
    static_assert(std::is_trivially_copyable_v<T>, "values cross by plain copy");

public:
    explicit SpscRing(std::size_t capacity) : slots_(capacity + 1) {}
    SpscRing(const SpscRing&) = delete;
    SpscRing& operator=(const SpscRing&) = delete;

    std::size_t capacity() const { return slots_.size() - 1; }

    // Producer: false when the ring is full; the value is then not taken.
    bool push(const T& value)
    {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t next = advance(head);
        if (next == tail_.load(std::memory_order_acquire))
            return false;
        slots_[head] = value;
        head_.store(next, std::memory_order_release);
        return true;
    }

    // Producer: whether a push would be taken.
    bool hasRoom() const { return advance(head_.load(std::memory_order_relaxed)) != tail_.load(std::memory_order_acquire); }

    // Consumer: the oldest value, left in the ring until pop(); null when empty.
    const T* front() const
    {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail == head_.load(std::memory_order_acquire))
            return nullptr;
        return &slots_[tail];
    }
    // Consumer: lets go of the value front() gave.
    void pop() { tail_.store(advance(tail_.load(std::memory_order_relaxed)), std::memory_order_release); }

    // Consumer: takes the oldest value into out; false when empty.
    bool pop(T& out)
    {
        const T* value = front();
        if (!value)
            return false;
        out = *value;
        pop();
        return true;
    }

private:
    std::size_t advance(std::size_t at) const { return at + 1 == slots_.size() ? 0 : at + 1; }

    std::vector<T> slots_;
    // Apart, so the two threads do not pull one cache line to and fro.
    alignas(64) std::atomic<std::size_t> head_{0};   // written by the producer
    alignas(64) std::atomic<std::size_t> tail_{0};   // written by the consumer
};

} // namespace zpt::softkeyer

// The software keyer's two threads: whatever feeds it and the sound card's
// thread that renders it. The renderer must never allocate, free or wait, and
// nothing the feeding side sends may be lost, however far it runs ahead.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "fakes/FakeSeams.h"
#include "softkeyer/SoftKeyer.h"
#include "softkeyer/SpscRing.h"

// Every plain allocation and free in this program passes here (all of their
// forms, so each pair matches); the ones made on a thread that has marked
// itself as rendering are counted.
namespace {
thread_local bool rendering = false;
std::atomic<long> renderAllocations{0};
std::atomic<long> renderFrees{0};

void* allocate(std::size_t size) noexcept
{
    if (rendering)
        ++renderAllocations;
    return std::malloc(size == 0 ? 1 : size);
}

void release(void* p) noexcept
{
    if (p && rendering)
        ++renderFrees;
    std::free(p);
}
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { release(p); }
void operator delete[](void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }
void operator delete[](void* p, std::size_t) noexcept { release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { release(p); }

namespace zpt::softkeyer {
namespace {

TEST(SoftKeyerRing, keepsOrderRefusesWhenFullAndWrapsAround)
{
    SpscRing<int> ring(3);
    for (int round = 0; round < 3; ++round) {   // the indices wrap on the later rounds
        EXPECT_TRUE(ring.push(1));
        EXPECT_TRUE(ring.push(2));
        EXPECT_TRUE(ring.push(3));
        EXPECT_FALSE(ring.hasRoom());
        EXPECT_FALSE(ring.push(4));
        int v = 0;
        ASSERT_TRUE(ring.pop(v));
        EXPECT_EQ(v, 1);
        EXPECT_TRUE(ring.push(5));
        std::vector<int> rest;
        while (ring.pop(v))
            rest.push_back(v);
        EXPECT_EQ(rest, (std::vector<int>{2, 3, 5}));
        EXPECT_EQ(ring.front(), nullptr);
    }
}

TEST(SoftKeyerRing, aConsumerOnAnotherThreadTakesEveryValueOnceInOrder)
{
    SpscRing<long> ring(16);
    constexpr long count = 20000;
    std::thread producer([&ring] {
        for (long i = 0; i < count;) {
            if (ring.push(i))
                ++i;
            else
                std::this_thread::yield();
        }
    });
    long expected = 0;
    long v = 0;
    while (expected < count) {
        if (!ring.pop(v)) {
            std::this_thread::yield();
            continue;
        }
        if (v != expected)
            break;
        ++expected;
    }
    producer.join();
    EXPECT_EQ(expected, count);
    EXPECT_FALSE(ring.pop(v));
}

// A keyer heard through a heavy band in a running session, as in a contest.
struct SoftKeyerHandOver : ::testing::Test {
    SoftKeyerHandOver()
    {
        keyer.onSounding([this](const SoundingEvent& e) { sounded.push_back(e); });
    }

    // Renders one block as the sound card's thread would, counting what it
    // allocates and frees.
    void renderBlock(std::vector<float>& block)
    {
        rendering = true;
        keyer.render(block.data(), block.size());
        rendering = false;
    }

    KeyerState state;
    test::ScriptedRandom random;
    SoftKeyer keyer{state, random, 7};
    std::vector<SoundingEvent> sounded;
};

TEST_F(SoftKeyerHandOver, theRendererAllocatesFreesAndWaitsForNothingWhileAnotherThreadFeeds)
{
    renderAllocations = 0;
    renderFrees = 0;
    std::atomic<bool> fed{false};
    std::thread feeder([this, &fed] {
        for (int round = 0; round < 60; ++round) {
            BandConditions band = presetConditions(round % 3 == 2 ? BandPreset::Medium : BandPreset::Heavy);
            band.bandwidthHz = 250;
            keyer.setBandConditions(band);
            keyer.setSessionRunning(round % 4 != 3);
            // The side tone changes pitch, which tunes the receiver anew.
            keyer.feed("<M,CQ TEST," + std::to_string(500 + 50 * (round % 5)) + ",30,200,>");
            keyer.feed("<P,1,K1ABC,BOB,12,450,28,200,><P,2,W2XYZ,ANN,7,650,30,150,>"
                       "<K,1,0,1,><K,2,120,2,>");
            if (round % 2 == 0)
                keyer.feed("<Q,><D,K1ABC,BOB,12,450,28,200,><X,K1ABC,>");
            // A level command drops all that waits, so the time line stays short.
            keyer.feed(round % 2 == 0 ? "<V,240,>" : "<U,10,>");
            (void)keyer.busyUntil();
            (void)keyer.bandCounts();
        }
        fed = true;
    });
    std::vector<float> block(256);
    std::int64_t blocks = 0;
    while (!fed) {
        renderBlock(block);
        ++blocks;
    }
    feeder.join();
    while (!keyer.idle())
        renderBlock(block);

    EXPECT_GT(blocks, 0);
    EXPECT_EQ(renderAllocations.load(), 0);
    EXPECT_EQ(renderFrees.load(), 0);
    EXPECT_FALSE(sounded.empty());
}

// Bursts of tone in rendered sound, each at least gap samples of silence apart.
int bursts(const std::vector<float>& sound, std::size_t gap)
{
    int count = 0;
    std::size_t quiet = gap;
    for (float v : sound) {
        if (std::abs(v) > 0.05f) {
            if (quiet >= gap)
                ++count;
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return count;
}

TEST_F(SoftKeyerHandOver, theFeedingSidePlansOnAfterTheRendererHandsBackWhatItSounded)
{
    // Each message is sounded, handed back and freed before the next is fed:
    // planning the next one must not look at the freed ones (the address
    // sanitizer's build tells).
    std::vector<float> block(256);
    for (const char* command : {"<M,TEST,600,30,200,>", "<V,255,>", "<M,E,700,30,200,><Q,>", "<U,0,>",
                                "<M,T,600,30,200,>"}) {
        keyer.feed(command);
        while (!keyer.idle())
            renderBlock(block);
        renderBlock(block);   // the block after the end hands it back
    }
    ASSERT_EQ(sounded.size(), 3u);
    for (std::size_t i = 1; i < sounded.size(); ++i)
        EXPECT_GT(sounded[i].down, sounded[i - 1].up) << "message " << i << " waits for the one before";
}

TEST_F(SoftKeyerHandOver, aFeederFarAheadOfTheRendererLosesNothing)
{
    // Many more one-dit messages than the rings hold, placed before a sample
    // is rendered.
    const int messages = static_cast<int>(SoftKeyer::ringCapacity) * 2 + 100;
    std::string commands;
    for (int i = 0; i < messages; ++i)
        commands += "<M,E,600,100,255,>";
    keyer.feed(commands);
    ASSERT_EQ(sounded.size(), static_cast<std::size_t>(messages));

    std::vector<float> sound;
    std::vector<float> block(4800);
    while (!keyer.idle()) {
        keyer.render(block.data(), block.size());
        sound.insert(sound.end(), block.begin(), block.end());
    }
    EXPECT_EQ(bursts(sound, static_cast<std::size_t>(sampleRate / 100)), messages);

    // Each one where it was placed.
    for (const SoundingEvent& e : {sounded.front(), sounded[SoftKeyer::ringCapacity + 1], sounded.back()}) {
        const std::size_t middle = static_cast<std::size_t>((e.down + e.up) / 2);
        ASSERT_LT(middle + 20, sound.size());
        float peak = 0;
        for (std::size_t i = middle - 20; i < middle + 20; ++i)
            peak = std::max(peak, std::abs(sound[i]));
        EXPECT_GT(peak, 0.1f) << e.down;
    }
}

} // namespace
} // namespace zpt::softkeyer

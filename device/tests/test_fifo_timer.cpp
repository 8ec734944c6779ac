/*
 * Tests zrb::Fifo and zrb::Timer at their limits. The Fifo tests go from capacity through
 * wrap-around to one producer and one consumer thread sharing a buffer. The Timer tests hand the
 * timer the address of an atomic flag and poll the flag and the pending state against deadlines,
 * so a timer that does not fire fails a check instead of hanging the test.
 */
#include "device/Fifo.h"
#include "device/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

TEST(Fifo, HoldsOneByteLessThanItsSize)
{
    for (size_t n : {1u, 2u, 7u, 100u}) {
        // A Fifo of size n takes n - 1 bytes, so size 1 takes none: the fill loop does not run and
        // the first Put already returns 0.
        zrb::Fifo fifo(n);
        char c = 'x';
        EXPECT_EQ(fifo.ReadAvailable(), 0u);
        EXPECT_EQ(fifo.Get(&c), 0);
        // A Get that returns 0 must leave the caller's byte as it was.
        EXPECT_EQ(c, 'x');
        for (size_t i = 0; i + 1 < n; ++i)
            ASSERT_EQ(fifo.Put(static_cast<char>(i)), 1);
        EXPECT_EQ(fifo.Put('z'), 0) << n;
        EXPECT_EQ(fifo.ReadAvailable(), n - 1);
    }
}

TEST(Fifo, BlocksStoreWhatFitsAndKeepOrderAcrossTheWrap)
{
    zrb::Fifo fifo(10);
    const char in[] = "abcdefghijklmnop";
    EXPECT_EQ(fifo.Write(in, 6), 6);
    char out[32] = {};
    EXPECT_EQ(fifo.Read(out, 4), 4); // read pointer at 4, write at 6
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(fifo.Write(in + 6, 10), 7); // room: 9 - 2
    // 7 bytes written from position 6 end at 13, which is 3 in a buffer of 10, one place behind
    // the read pointer at 4: the fifo is full.
    EXPECT_EQ(fifo.ReadAvailable(), 9u); // write pointer wrapped below read
    EXPECT_EQ(fifo.Read(out, 32), 9);
    EXPECT_EQ(std::string(out, 9), "efghijklm");
    // Byte forms interleave with block forms.
    for (char ch : std::string("xyz"))
        fifo.Put(ch);
    char one = 0;
    fifo.Get(&one);
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(fifo.Read(out, 5), 2);
    fifo.Clear();
    EXPECT_EQ(fifo.ReadAvailable(), 0u);
}

TEST(Fifo, OneProducerOneConsumerLoseNothing)
{
    zrb::Fifo fifo(4099);
    constexpr uint32_t kBytes = 3'000'000;
    std::thread producer([&] {
        char block[613];
        uint32_t next = 0;
        while (next < kBytes) {
            uint32_t n = std::min<uint32_t>(sizeof block, kBytes - next);
            for (uint32_t i = 0; i < n; ++i)
                block[i] = static_cast<char>((next + i) * 31);
            uint32_t done = 0;
            while (done < n) {
                // Alternate the byte and the block forms.
                if ((next & 1) && fifo.Put(block[done]))
                    ++done;
                else
                    done += static_cast<uint32_t>(fifo.Write(block + done, static_cast<int>(n - done)));
            }
            next += n;
        }
    });
    uint32_t got = 0;
    bool inOrder = true;
    char buffer[1000];
    while (got < kBytes) {
        const int n = fifo.Read(buffer, sizeof buffer);
        for (int i = 0; i < n; ++i)
            inOrder &= buffer[i] == static_cast<char>((got + i) * 31);
        got += static_cast<uint32_t>(n);
    }
    // The producer uses these locals by reference, so it must be joined before they go out of
    // scope.
    producer.join();
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(fifo.ReadAvailable(), 0u);
}

bool WaitFor(std::atomic<int>& flag)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Loads the flag once more, so one raised right at the deadline still counts.
    return flag.load() != 0;
}

TEST(Timer, RaisesItsFlagOnce)
{
    std::atomic<int> flag{0};
    zrb::Timer timer(0, &flag);
    EXPECT_EQ(timer.Interval(), 1u); // 0 is taken as 1 ms
    EXPECT_FALSE(timer.Stop()); // nothing pending
    EXPECT_TRUE(timer.Start());
    ASSERT_TRUE(WaitFor(flag));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The test does not assume that the pending state ends together with the flag, so it gets a
    // wait of its own.
    while (timer.IsPending() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(timer.IsPending());
    // Restarting a pending timer fires it once, later.
    flag = 0;
    zrb::Timer slow(50, &flag);
    slow.Start();
    slow.Start();
    ASSERT_TRUE(WaitFor(flag));
}

TEST(Timer, StoppedTimerNeverFiresAndNullFlagIsFine)
{
    std::atomic<int> flag{0};
    {
        zrb::Timer timer(60000, &flag);
        timer.Start();
        EXPECT_TRUE(timer.IsPending());
        // Stop gives false here too, although a timer is pending, so its result does not tell
        // whether one was cancelled; IsPending does.
        EXPECT_FALSE(timer.Stop());
        EXPECT_FALSE(timer.IsPending());
    }
    EXPECT_EQ(flag.load(), 0);
    zrb::Timer quiet(1, nullptr);
    quiet.Start();
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (quiet.IsPending() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(quiet.IsPending()); // it only forgot its id
}

} // namespace

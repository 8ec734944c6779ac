// The receive side of real FTDI devices: status bytes out of every USB packet,
// and the ring of bulk-in transfers against a fake transfer source.
#include "device/ftdi/TransferRing.h"
#include "device/ftdi/UsbPackets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

using namespace qvx::device::ftdi;

namespace {

// Wire bytes of packets of the given lengths: each starts with the two status
// bytes (0x31 0x60, values that would show if they were kept), the rest
// counts on from the previous packet's payload.
struct Wire {
    // What the bytes look like on the wire, status bytes included, beside what must be left once
    // those are gone. Tests feed the first and compare against the second.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> payload;
};
// The counter belongs to the caller and moves on with payload alone, so several calls sharing it
// give one continuous sequence. Lengths {512, 10} make 522 wire bytes and 510 + 8 = 518 of
// payload.
Wire MakeWire(const std::vector<size_t>& packetLengths, uint8_t& next)
{
    Wire w;
    for (size_t length : packetLengths) {
        for (size_t i = 0; i < length; ++i) {
            // The position within the packet decides, so a packet of length 1 is a lone 0x31 and
            // adds no payload.
            if (i < kModemStatusBytes) {
                w.bytes.push_back(i == 0 ? 0x31 : 0x60);
            } else {
                w.bytes.push_back(next);
                // The increment waits for the second push so that both vectors get the same value.
                // The counter wraps at 256, and a full packet of 510 moves it by 254, so
                // neighbouring full packets start with different values and a swapped or lost one
                // shows.
                w.payload.push_back(next++);
            }
        }
    }
    return w;
}
Wire MakeWire(const std::vector<size_t>& packetLengths)
{
    uint8_t next = 0;
    return MakeWire(packetLengths, next);
}

TEST(UsbPackets, StatusBytesLeaveEveryPacket)
{
    struct Case {
        const char* what;
        size_t packetSize;
        std::vector<size_t> packets; // the lengths on the wire
        size_t payload;
    };
    // The expected sizes are written out by hand rather than computed. For example {64, 64, 64,
    // 33} leaves 3 * 62 + 31 = 217, and a last packet of 1 byte adds nothing.
    const Case cases[] = {
        {"nothing received", 512, {}, 0},
        {"status only (latency timer)", 512, {2}, 0},
        {"status only, full speed", 64, {2}, 0},
        {"one full packet", 512, {512}, 510},
        {"one full packet, full speed", 64, {64}, 62},
        {"a short packet ends the transfer", 512, {512, 512, 10}, 1028},
        {"full speed with a partial last", 64, {64, 64, 64, 33}, 217},
        {"a last packet of status only", 512, {512, 2}, 510},
        {"a last packet shorter than the status", 64, {64, 1}, 62},
        {"three bytes: one of payload", 64, {3}, 1},
    };
    for (const Case& c : cases) {
        const Wire w = MakeWire(c.packets);
        ASSERT_EQ(w.payload.size(), c.payload) << c.what; // the fixture itself
        // One byte more than the wire keeps the output vector from being empty in the case with
        // nothing received.
        std::vector<uint8_t> out(w.bytes.size() + 1, 0xEE);
        const size_t n = RemoveModemStatus(w.bytes.data(), w.bytes.size(), c.packetSize, out.data());
        ASSERT_EQ(n, c.payload) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), w.payload) << c.what;
        // In place, as the ring does it.
        std::vector<uint8_t> inPlace = w.bytes;
        // The buffer gets at least one element, but the call below still passes the wire's own
        // length, which stays 0 when nothing was received.
        inPlace.resize(std::max<size_t>(inPlace.size(), 1));
        ASSERT_EQ(RemoveModemStatus(inPlace.data(), w.bytes.size(), c.packetSize, inPlace.data()), c.payload);
        EXPECT_EQ(std::vector<uint8_t>(inPlace.begin(), inPlace.begin() + static_cast<std::ptrdiff_t>(n)), w.payload)
            << c.what;
    }
    // 16384 bytes are 32 packets of 512, each with room for 510.
    EXPECT_EQ(PayloadRoom(16384, 512), 32u * 510);
    // A partial last packet loses its two status bytes too: 100 is 64 + 36, which leaves 62 + 34 =
    // 96.
    EXPECT_EQ(PayloadRoom(100, 64), 62u + 34);
}

// Transfers that complete when the test says so. Cancel completes at once
// (as Cancelled) unless cancels are set to be ignored.
class FakeSource : public TransferSource {
public:
    // Not owned. RingFixture sets it once the ring exists, and it must be set before Cancel or
    // Complete reports to the ring.
    TransferRing* ring = nullptr;
    bool refuse = false;
    bool ignoreCancel = false;

    // Records the request and marks the slot as in flight, but completes nothing itself. A refused
    // request is not recorded, so Submitted counts accepted ones.
    bool Submit(size_t slot, size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (refuse)
            return false;
        submissions.push_back({slot, bytes});
        flying_.insert(slot);
        return true;
    }
    void Cancel(size_t slot) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++cancels;
            // With cancels ignored the slot stays in flight, so that the test can complete it
            // later. A slot that is not in flight is counted as a cancel but reports nothing.
            if (ignoreCancel || !flying_.erase(slot))
                return;
        }
        // Called after the inner block has released the mutex: a completion can lead the ring back
        // into Submit, which takes the same non-recursive mutex and would deadlock.
        ring->OnComplete(slot, TransferStatus::Cancelled, nullptr, 0);
    }
    // Completes the slot with these wire bytes.
    void Complete(size_t slot, TransferStatus status, std::vector<uint8_t> wire)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The slot leaves the set before the ring is told, because the ring may submit it
            // again from within OnComplete and a later erase would remove that new entry. A failed
            // assertion returns from this function without telling the ring.
            ASSERT_TRUE(flying_.erase(slot)) << "slot " << slot << " is not in flight";
        }
        ring->OnComplete(slot, status, wire.data(), wire.size());
    }
    std::set<size_t> Flying()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return flying_;
    }
    // Counts from the beginning, the submission made by Start included: 1 means the slot was never
    // submitted again, 2 means once more.
    size_t Submitted(size_t slot)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t n = 0;
        for (auto [s, bytes] : submissions)
            n += s == slot;
        return n;
    }

    // Slot and byte count in order of submission. Tests also read it directly without the mutex,
    // which needs a moment when no other thread submits.
    std::vector<std::pair<size_t, size_t>> submissions;
    // Atomic because the stop test polls it while Stop runs on another thread.
    std::atomic<int> cancels{0};

private:
    std::mutex mutex_;
    std::set<size_t> flying_;
};

// Ties a ring to its fake source. The default layout is four transfers of 2048 bytes in packets of
// 512, with a buffer of 65536 bytes of payload.
struct RingFixture {
    explicit RingFixture(TransferRing::Layout layout = {4, 2048, 512, 1 << 16}) : ring(source, layout)
    {
        source.ring = &ring;
    }
    std::vector<uint8_t> ReadAll()
    {
        std::vector<uint8_t> out;
        uint32_t waiting = 0;
        // Ends when nothing waits or when the status is an error, and returns what was read up to
        // then. Callers that care which of the two it was ask QueueStatus afterwards.
        while (ring.QueueStatus(waiting) == FT_OK && waiting > 0) {
            std::vector<uint8_t> chunk(waiting);
            uint32_t got = 0;
            EXPECT_EQ(ring.Read(chunk.data(), waiting, got), FT_OK);
            out.insert(out.end(), chunk.begin(), chunk.begin() + got);
        }
        return out;
    }
    // Declared before the ring, which is constructed with it: members are built in this order and
    // destroyed in reverse, so the source outlives the ring.
    FakeSource source;
    TransferRing ring;
};

TEST(TransferRing, KeepsEveryTransferInFlightAndDeliversInCompletionOrder)
{
    RingFixture f;
    ASSERT_TRUE(f.ring.Start());
    EXPECT_EQ(f.source.Flying(), (std::set<size_t>{0, 1, 2, 3}));
    for (auto [slot, bytes] : f.source.submissions)
        EXPECT_EQ(bytes, 2048u);

    uint8_t next = 0;
    std::vector<uint8_t> expected;
    // The payloads are 1118, 0, 2040 and 38 bytes, 3196 together. The transfer with status bytes
    // alone must be submitted again like the others, though it delivers nothing.
    const std::vector<std::vector<size_t>> transfers = {{512, 512, 100}, {2}, {512, 512, 512, 512}, {40}};
    for (size_t i = 0; i < transfers.size(); ++i) {
        Wire w = MakeWire(transfers[i], next);
        expected.insert(expected.end(), w.payload.begin(), w.payload.end());
        f.source.Complete(i, TransferStatus::Completed, w.bytes);
        EXPECT_EQ(f.source.Submitted(i), 2u) << "slot " << i << " is submitted again at once";
    }
    EXPECT_EQ(f.ring.InFlight(), 4u);
    uint32_t waiting = 0;
    ASSERT_EQ(f.ring.QueueStatus(waiting), FT_OK);
    EXPECT_EQ(waiting, expected.size());
    // Reads take what waits, in pieces, never more than asked for.
    std::vector<uint8_t> got(7);
    uint32_t n = 0;
    ASSERT_EQ(f.ring.Read(got.data(), 7, n), FT_OK);
    ASSERT_EQ(n, 7u);
    EXPECT_EQ(got, std::vector<uint8_t>(expected.begin(), expected.begin() + 7));
    std::vector<uint8_t> rest = f.ReadAll();
    // Puts the seven bytes read first back in front, so the comparison covers the whole stream
    // across the two ways of reading.
    rest.insert(rest.begin(), got.begin(), got.end());
    EXPECT_EQ(rest, expected);
    ASSERT_EQ(f.ring.QueueStatus(waiting), FT_OK);
    EXPECT_EQ(waiting, 0u);
    // Reading an empty ring is no error: it returns at once with a count of 0.
    ASSERT_EQ(f.ring.Read(got.data(), 7, n), FT_OK);
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10)));
}

TEST(TransferRing, EachWayATransferEnds)
{
    struct Case {
        const char* what;
        TransferStatus status;
        bool failure;
    };
    // The flag tells whether the ring must give up. Timeouts and foreign cancels count as ordinary
    // ends, after which the slot is submitted again.
    const Case cases[] = {
        {"completed", TransferStatus::Completed, false},
        {"timed out with data", TransferStatus::TimedOut, false},
        {"cancelled by someone else", TransferStatus::Cancelled, false},
        {"stalled endpoint", TransferStatus::Stall, true},
        {"unplugged", TransferStatus::NoDevice, true},
        {"overflow", TransferStatus::Overflow, true},
        {"USB error", TransferStatus::Error, true},
    };
    for (const Case& c : cases) {
        RingFixture f;
        ASSERT_TRUE(f.ring.Start());
        Wire w = MakeWire({512, 300});
        f.source.Complete(0, c.status, w.bytes);
        // What the transfer had received is kept in every case.
        EXPECT_EQ(f.ReadAll(), w.payload) << c.what;
        EXPECT_EQ(f.source.Submitted(0), c.failure ? 1u : 2u) << c.what;
        EXPECT_EQ(f.ring.Failed(), c.failure) << c.what;
        uint32_t waiting = 0;
        uint8_t byte = 0;
        uint32_t got = 0;
        const FT_STATUS expect = c.failure ? FT_IO_ERROR : FT_OK;
        // The error shows only after the data is drained: ReadAll above relies on FT_OK while
        // payload still waits, even though the ring has already failed.
        EXPECT_EQ(f.ring.QueueStatus(waiting), expect) << c.what;
        EXPECT_EQ(f.ring.Read(&byte, 1, got), expect) << c.what;
        EXPECT_EQ(got, 0u);
        // After a failure the transfers still in flight are not submitted again.
        Wire more = MakeWire({100});
        // Slot 1 was in flight when slot 0 failed. Its 98 payload bytes must still reach the
        // reader, failure or not.
        f.source.Complete(1, TransferStatus::Completed, more.bytes);
        EXPECT_EQ(f.source.Submitted(1), c.failure ? 1u : 2u) << c.what;
        EXPECT_EQ(f.ReadAll(), more.payload) << c.what;
        EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10))) << c.what;
    }
}

TEST(TransferRing, ARefusedSubmissionIsAnError)
{
    RingFixture refusedAtStart;
    refusedAtStart.source.refuse = true;
    EXPECT_FALSE(refusedAtStart.ring.Start());
    uint32_t waiting = 0;
    EXPECT_EQ(refusedAtStart.ring.QueueStatus(waiting), FT_IO_ERROR);
    EXPECT_EQ(refusedAtStart.ring.InFlight(), 0u);
    EXPECT_TRUE(refusedAtStart.ring.Stop(std::chrono::seconds(10)));

    // Refused on resubmission (the device went away between two transfers).
    RingFixture later;
    ASSERT_TRUE(later.ring.Start());
    // Set after Start, so the first four submissions are accepted and the next one, made when slot
    // 2 completes, is the first to be refused.
    later.source.refuse = true;
    Wire w = MakeWire({64});
    later.source.Complete(2, TransferStatus::Completed, w.bytes);
    EXPECT_EQ(later.ReadAll(), w.payload);
    EXPECT_EQ(later.ring.QueueStatus(waiting), FT_IO_ERROR);
    // Slot 2 is out, while 0, 1 and 3 still fly and are left for Stop to cancel.
    EXPECT_EQ(later.ring.InFlight(), 3u);
    EXPECT_TRUE(later.ring.Stop(std::chrono::seconds(10)));
}

TEST(TransferRing, AFullBufferHoldsTransfersBackInsteadOfDroppingData)
{
    // Room for the payload of two transfers of four packets.
    RingFixture f({4, 2048, 512, 2 * 4 * 510});
    ASSERT_TRUE(f.ring.Start());
    // Each transfer can bring 4 * 510 = 2040 bytes and the buffer holds 4080, so two of the four
    // slots use up the room before any data has come.
    EXPECT_EQ(f.source.Flying(), (std::set<size_t>{0, 1})); // no room set aside for more
    uint8_t next = 0;
    std::vector<uint8_t> sent;
    auto complete = [&](size_t slot) {
        Wire w = MakeWire({512, 512, 512, 512}, next);
        sent.insert(sent.end(), w.payload.begin(), w.payload.end());
        f.source.Complete(slot, TransferStatus::Completed, w.bytes);
    };
    complete(0);
    complete(1);
    EXPECT_TRUE(f.source.Flying().empty()); // the reader is behind: nothing more is asked for
    EXPECT_EQ(f.ring.Buffered(), sent.size());

    // Exactly one transfer's payload, so the read frees room for one submission and no more.
    std::vector<uint8_t> received(4 * 510);
    uint32_t got = 0;
    ASSERT_EQ(f.ring.Read(received.data(), static_cast<uint32_t>(received.size()), got), FT_OK);
    received.resize(got);
    EXPECT_EQ(f.source.Flying().size(), 1u); // room for one transfer made, one transfer asked for
    // Each round completes the lowest slot in flight and then drains the ring, which makes room
    // again. With the two transfers before, 7 * 2040 = 14280 bytes must arrive in order, with none
    // lost or doubled.
    for (int i = 0; i < 5; ++i) {
        ASSERT_FALSE(f.source.Flying().empty());
        complete(*f.source.Flying().begin());
        std::vector<uint8_t> more = f.ReadAll();
        received.insert(received.end(), more.begin(), more.end());
    }
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10)));
}

TEST(TransferRing, PurgeEmptiesTheBufferAndLaterDataIsKept)
{
    RingFixture f;
    ASSERT_TRUE(f.ring.Start());
    f.source.Complete(0, TransferStatus::Completed, MakeWire({512, 40}).bytes);
    ASSERT_GT(f.ring.Buffered(), 0u);
    f.ring.Purge();
    // Starts at a value other than 0 so that the check below proves QueueStatus wrote it.
    uint32_t waiting = 7;
    ASSERT_EQ(f.ring.QueueStatus(waiting), FT_OK);
    EXPECT_EQ(waiting, 0u);
    Wire later = MakeWire({30});
    // Slot 1 was in flight during the purge. Its 28 bytes must come through alone, without the 548
    // dropped before.
    f.source.Complete(1, TransferStatus::Completed, later.bytes);
    EXPECT_EQ(f.ReadAll(), later.payload);
    EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10)));
}

TEST(TransferRing, TransferSizeIsWholePackets)
{
    // Sizes are cut down to whole packets of 512 but never below one: 1000 becomes 512, and so do
    // 100 and 0. 0xC000 is 96 packets and 1536 is 3, so both stay.
    const std::pair<size_t, size_t> cases[] = {{0xC000, 0xC000}, {1000, 512}, {100, 512}, {0, 512}, {1536, 1536}};
    for (auto [asked, used] : cases) {
        RingFixture f;
        f.ring.SetTransferBytes(asked);
        ASSERT_TRUE(f.ring.Start());
        ASSERT_FALSE(f.source.submissions.empty());
        // Looks at the last submission, whichever slot it was, since large transfers may leave
        // room for fewer than four at the start.
        EXPECT_EQ(f.source.submissions.back().second, used) << asked;
        EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10)));
    }
}

TEST(TransferRing, StopCancelsEveryTransferAndWaitsForItsCompletion)
{
    // Cancelled transfers report back later, from the thread that handles
    // the USB events.
    RingFixture f;
    f.source.ignoreCancel = true;
    ASSERT_TRUE(f.ring.Start());
    std::atomic<bool> stopped{false};
    // Stop blocks until the transfers have reported, so it needs a thread of its own while this
    // one plays the part of the USB events.
    std::thread stopper([&] {
        EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(30)));
        stopped = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (f.source.cancels < 4 && !stopped && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The thread must be joined before FAIL, which returns from the test: destroying a joinable
    // std::thread ends the whole program.
    if (stopped || f.source.cancels < 4) {
        stopper.join();
        FAIL() << "Stop returned without waiting for the cancelled transfers, or cancelled nothing";
    }
    // Three of the four slots report, one of them as completed normally, and Stop must go on
    // waiting for the last.
    for (size_t slot : {0u, 1u, 2u}) {
        f.source.Complete(slot, slot == 1 ? TransferStatus::Completed : TransferStatus::Cancelled,
                          MakeWire({512}).bytes);
        EXPECT_FALSE(stopped) << "Stop returned with transfers still in flight";
    }
    EXPECT_EQ(f.source.Submitted(1), 1u); // a transfer completing during the stop is not submitted again
    f.source.Complete(3, TransferStatus::Cancelled, {});
    stopper.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(f.ring.InFlight(), 0u);

    // A transfer that never reports back: Stop says so instead of hanging.
    RingFixture stuck;
    stuck.source.ignoreCancel = true;
    ASSERT_TRUE(stuck.ring.Start());
    // No completion ever comes, so the wait runs out after 200 ms and the four transfers still
    // count as in flight.
    EXPECT_FALSE(stuck.ring.Stop(std::chrono::milliseconds(200)));
    EXPECT_EQ(stuck.ring.InFlight(), 4u);
}

} // namespace

TEST(TransferRing, AWaitingReaderWakesForPayloadAndFailuresNotForStatusOnly)
{
    RingFixture f;
    ASSERT_TRUE(f.ring.Start());
    uint32_t waiting = 0;
    // Nothing comes: the wait ends at its timeout with nothing.
    EXPECT_EQ(f.ring.WaitQueueStatus(std::chrono::milliseconds(1), waiting), FT_OK);
    EXPECT_EQ(waiting, 0u);

    std::atomic<bool> woke{false};
    std::atomic<uint32_t> seen{0};
    std::thread reader([&] {
        uint32_t n = 0;
        // Far longer than the test: only what arrives ends it.
        EXPECT_EQ(f.ring.WaitQueueStatus(std::chrono::minutes(10), n), FT_OK);
        // Stored before the flag, so whoever sees the flag set also sees the count.
        seen = n;
        woke = true;
    });
    // The chip's latency timer on a quiet line: status bytes, no payload.
    f.source.Complete(0, TransferStatus::Completed, MakeWire({2}).bytes);
    // Gives a wrongly woken reader time to set the flag before it is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(woke) << "a packet of status only wakes no reader";
    const Wire w = MakeWire({512, 30});
    f.source.Complete(1, TransferStatus::Completed, w.bytes);
    reader.join();
    EXPECT_EQ(seen, w.payload.size());
    // What waits is told at once.
    EXPECT_EQ(f.ring.WaitQueueStatus(std::chrono::minutes(10), waiting), FT_OK);
    // Waiting takes nothing out: the reader thread was told 538 bytes, and the same 538 are still
    // there for this call and for ReadAll.
    EXPECT_EQ(waiting, w.payload.size());
    EXPECT_EQ(f.ReadAll(), w.payload);

    // A failed transfer ends the wait with the error.
    std::thread failing([&] {
        uint32_t n = 0;
        EXPECT_EQ(f.ring.WaitQueueStatus(std::chrono::minutes(10), n), FT_IO_ERROR);
    });
    // The ring was drained above, so no payload can end the wait first. Whether the failure comes
    // before or during the wait, the thread must get the error.
    f.source.Complete(2, TransferStatus::NoDevice, {});
    failing.join();
    EXPECT_TRUE(f.ring.Stop(std::chrono::seconds(10)));
}

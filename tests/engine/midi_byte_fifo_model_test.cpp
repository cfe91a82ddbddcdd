// Random writes and reads against a plain queue of messages: every accepted
// record comes back whole, in order, with its time; refusals happen only
// when the record does not fit; free space is never negative.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

#include "engine/MidiByteFifo.h"

namespace {

struct Message {
    uint32_t time;
    std::vector<uint8_t> bytes;
};

TEST(MidiByteFifoModel, RandomTrafficMatchesAQueue)
{
    std::mt19937 random(20261221);
    for (int size : {12, 16, 52, 100, 256}) {
        SCOPED_TRACE(size);
        MidiByteFifo fifo;
        fifo.Init(size);
        std::deque<Message> model;
        uint32_t clock = 0xFFFFFF00u;  // across the wrap of the time stamps
        for (int step = 0; step < 20000; ++step) {
            if (random() % 2) {
                const int length = static_cast<int>(random() % 3 ? random() % 4 : random() % 40);
                std::vector<uint8_t> bytes(static_cast<size_t>(length));
                for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
                const int free = fifo.FreeSpace();
                const bool written = fifo.Write(clock, bytes.data(), length);
                // Room for the padded record is enough; more room is not needed.
                ASSERT_EQ(written, MidiByteFifo::RecordBytes(length) <= free) << step;
                if (written) {
                    ASSERT_EQ(fifo.FreeSpace(), free - MidiByteFifo::RecordBytes(length)) << step;
                    model.push_back({clock, bytes});
                } else {
                    ASSERT_EQ(fifo.FreeSpace(), free) << step;
                }
                clock += random() % 50;
            } else {
                ASSERT_EQ(fifo.IsEmpty(), model.empty()) << step;
                if (model.empty()) continue;
                ASSERT_EQ(fifo.PeekTime(), model.front().time) << step;
                MidiByteFifo::Record r;
                const int padded = fifo.Read(r);
                std::vector<uint8_t> got(r.data1, r.data1 + r.size1);
                if (r.size2) got.insert(got.end(), r.data2, r.data2 + r.size2);
                fifo.Skip(padded);
                ASSERT_EQ(r.time, model.front().time) << step;
                ASSERT_EQ(got, model.front().bytes) << step;
                model.pop_front();
            }
            ASSERT_GE(fifo.FreeSpace(), 0) << step;
        }
    }
}

}  // namespace

// The output thread: frames arrive in order with their own pixels, and a failed write stops the
// render with its reason.
#include <gtest/gtest.h>

#include "OutputQueue.h"

namespace ffhost {
namespace {

// Remembers the first byte of every frame it is given; fails at `failAt`.
class RecordingSink : public OutputSink {
public:
    explicit RecordingSink(int failAt = -1) : failAt_(failAt) {}
    bool Write(int index, const host::Picture& frame, std::string* error) override {
        if (index == failAt_) {
            *error = "disk full at frame " + std::to_string(index);
            return false;
        }
        indices.push_back(index);
        firstBytes.push_back(frame.rgba[0]);
        return true;
    }
    bool Finish(int, std::string*) override { return true; }
    std::string Summary(int) const override { return {}; }
    std::string AfterFailure() const override { return {}; }

    std::vector<int> indices;
    std::vector<std::uint8_t> firstBytes;

private:
    int failAt_;
};

TEST(OutputQueue, FramesArriveInOrderWithTheirOwnPixels) {
    RecordingSink sink;
    host::Picture frame = host::Picture::Blank(4, 2);
    std::string error;
    {
        OutputQueue queue(&sink, {4, 2});
        for (int i = 0; i < 20; ++i) {
            frame.rgba[0] = static_cast<std::uint8_t>(i * 3);  // changed at once: the queue holds a copy
            ASSERT_TRUE(queue.Write(i, frame, &error)) << error;
        }
        ASSERT_TRUE(queue.Drain(&error)) << error;
        ASSERT_EQ(sink.indices.size(), 20u);
        EXPECT_GE(queue.BusySeconds(), 0.0);
        EXPECT_FALSE(queue.Write(20, host::Picture::Blank(3, 2), &error));
        EXPECT_NE(error.find("another size"), std::string::npos) << error;
    }
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(sink.indices[i], i);
        EXPECT_EQ(sink.firstBytes[i], i * 3);
    }
}

TEST(OutputQueue, AFailedWriteIsReportedAndNothingAfterItIsWritten) {
    RecordingSink sink(3);
    const host::Picture frame = host::Picture::Blank(2, 2);
    OutputQueue queue(&sink, {2, 2});
    std::string error;
    for (int i = 0; i < 10 && queue.Write(i, frame, &error); ++i) {
    }
    EXPECT_FALSE(queue.Drain(&error));
    EXPECT_EQ(error, "disk full at frame 3");
    EXPECT_EQ(sink.indices, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace ffhost

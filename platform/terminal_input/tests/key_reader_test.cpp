/*
 * Drives KeyReader through a pipe whose write end the fixture holds, so a test decides which bytes
 * arrive, when they arrive and when the input ends. Decoded keys land in the shared list keys,
 * which the tests compare as key codes. The callback given to wait decides whether it may stop
 * early: one that returns false makes it run for the full timeout.
 */
#include "platform/terminal_input/key_reader.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tarvell {
namespace {

// A key reader on the read end of a pipe the test writes into.
class KeyReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(::pipe(fds_), 0); }
    void TearDown() override
    {
        close_input();
        ::close(fds_[0]);
    }

    void write_input(const std::string& bytes) const
    {
        // A short write fails the test, but the assertion returns from this helper and not from
        // the test body.
        ASSERT_EQ(::write(fds_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_input()
    {
        // Setting the descriptor to -1 lets a test end the input itself and TearDown call this
        // again without closing it twice.
        if (fds_[1] >= 0)
            ::close(fds_[1]);
        fds_[1] = -1;
    }
    int input_fd() const { return fds_[0]; }

    // Waits once; every decoded key counts as delivered.
    KeyWait wait(KeyReader& reader, int timeout_ms)
    {
        return reader.wait(timeout_ms, keys, [this] { return !keys.empty(); });
    }

    std::vector<KeyCode> codes() const
    {
        std::vector<KeyCode> found;
        for (const KeyEntry& key : keys)
            found.push_back(key.code);
        return found;
    }

    std::vector<KeyEntry> keys;

private:
    int fds_[2] = {-1, -1};
};

TEST_F(KeyReaderTest, LookReadsWhatIsThereOneByteAtATimeWithoutWaiting)
{
    KeyReader reader(input_fd(), {TEXT_INPUT_OPTIONS, 1, EscapeClock::SEQUENCE_START});
    EXPECT_EQ(wait(reader, 0), KeyWait::TIME_UP);
    // Four bytes but two keys: ESC [ A decodes to 0x4800 and b to 0x3062, with the scan code in
    // the high byte and the character in the low one.
    write_input("\x1b[Ab");
    EXPECT_EQ(wait(reader, 0), KeyWait::KEYS);
    EXPECT_EQ(codes(), std::vector<KeyCode>{0x4800}) << "the wait ends at the first key";
    keys.clear();
    EXPECT_EQ(wait(reader, 0), KeyWait::KEYS);
    EXPECT_EQ(codes(), std::vector<KeyCode>{0x3062}) << "the next byte was left in the pipe";
}

TEST_F(KeyReaderTest, KeysTheHostDoesNotTakeLetTheWaitRunToItsEnd)
{
    KeyReader reader(input_fd(), {});
    write_input("a");
    const auto start = std::chrono::steady_clock::now();
    // The key is decoded and stored, yet the callback refuses it, so the result is TIME_UP and not
    // KEYS.
    EXPECT_EQ(reader.wait(50, keys, [] { return false; }), KeyWait::TIME_UP);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_EQ(codes(), std::vector<KeyCode>{0x1E61});
}

TEST_F(KeyReaderTest, EndedInputEndsEveryWaitAndLeavesTheSequenceToFinish)
{
    KeyReader reader(input_fd(), {});
    write_input("\x1b");
    close_input();
    EXPECT_EQ(wait(reader, -1), KeyWait::ENDED);
    EXPECT_TRUE(reader.ended());
    // The lone ESC is held back, since it could still begin a sequence; finish turns it into the
    // Esc key 0x011B.
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(wait(reader, -1), KeyWait::ENDED);
    reader.finish(keys);
    EXPECT_EQ(codes(), std::vector<KeyCode>{0x011B});
}

// A sequence that comes in pieces, each within the timeout but the whole
// of it not: one key when the timeout counts from the last byte, Esc and
// the characters typed after it when it counts from the sequence's start.
TEST_F(KeyReaderTest, EscapeClockDecidesASequenceInPieces)
{
    struct Case {
        EscapeClock clock;
        std::vector<KeyCode> codes;
    };
    const Case cases[] = {
        {EscapeClock::LAST_BYTE, {0x8D00}},
        {EscapeClock::SEQUENCE_START, {0x011B, 0x1A5B, 0x0231, 0x273B, 0x0635, 0x1E41}},
    };
    for (const Case& c : cases) {
        KeyDecoderOptions options;
        options.escape_timeout_ms = 400;
        KeyReader reader(input_fd(), {options, 4096, c.clock});
        keys.clear();
        std::thread typist([this] {
            for (const char* piece : {"\x1b[", "1;", "5", "A"}) {
                write_input(piece);
                // The pieces go out at about 0, 200, 400 and 600 ms: each gap is under the 400 ms
                // timeout, the whole is over it.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        });
        // 1200 ms outlast the last piece and the escape timeout after it, about 600 + 400 ms.
        EXPECT_EQ(reader.wait(1200, keys, [] { return false; }), KeyWait::TIME_UP);
        typist.join();
        EXPECT_EQ(codes(), c.codes) << static_cast<int>(c.clock);
    }
}

} // namespace
} // namespace tarvell

// Mouse events beside the keys: the order they come in, the ones a wait for
// a key drops, and the queue's limits.

#include "platform/host_file_system.hpp"
#include "platform/machine.hpp"
#include "platform/mouse_queue.hpp"
#include "platform/testing/test_host.hpp"

#include <gtest/gtest.h>

namespace tarvell {
namespace {

class MouseInput : public ::testing::Test {
protected:
    TestHost host;
    HostFileSystem files;
    Machine machine{host, files, ConsoleKind::GRAPHICS};
};

TEST_F(MouseInput, ComesInOrderWithTheKeys)
{
    machine.put_mouse({10, 20, MOUSE_LEFT});
    machine.put_key({0x1E61});
    machine.put_mouse({11, 21, 0});
    machine.put_key({0x3062});
    const InputEvent first = machine.take_input();
    ASSERT_TRUE(first.is_mouse);
    EXPECT_EQ(first.mouse.x, 10);
    EXPECT_EQ(first.mouse.buttons, MOUSE_LEFT);
    EXPECT_EQ(machine.take_input().key.code, 0x1E61);
    EXPECT_TRUE(machine.take_input().is_mouse);
    EXPECT_EQ(machine.take_input().key.code, 0x3062);
}

// A question waits for a key alone: the mouse events before that key are
// gone, the ones after it stay for the program.
TEST_F(MouseInput, AWaitForAKeyDropsTheEventsBeforeIt)
{
    machine.put_mouse({1, 1, MOUSE_LEFT});
    machine.put_mouse({2, 2, 0});
    machine.put_key({0x1E61});
    machine.put_mouse({3, 3, MOUSE_LEFT});
    EXPECT_EQ(machine.take_key().code, 0x1E61);
    const InputEvent next = machine.take_input();
    ASSERT_TRUE(next.is_mouse);
    EXPECT_EQ(next.mouse.x, 3);
}

TEST_F(MouseInput, ComesFromTheHostWhileTheProgramWaits)
{
    host.queue_mouse(5, 6, MOUSE_LEFT);
    host.queue_key(0x1E61);
    EXPECT_TRUE(machine.take_input().is_mouse);
    EXPECT_EQ(machine.take_input().key.code, 0x1E61);
}

TEST(MouseQueue, KeepsPositionsOnTheScreen)
{
    MouseQueue queue;
    queue.push({-5, 300, 0}, 0);
    queue.push({700, -1, 0}, 0);
    EXPECT_EQ(queue.front().x, 0);
    EXPECT_EQ(queue.front().y, 199);
    queue.pop();
    EXPECT_EQ(queue.front().x, 639);
    EXPECT_EQ(queue.front().y, 0);
}

// Full, it folds a move into the move before it, so a long drag keeps its
// end; a press or a release that does not fit is lost, and said so.
TEST(MouseQueue, FullFoldsMovesAndKeepsEveryPressAndRelease)
{
    MouseQueue queue;
    EXPECT_TRUE(queue.push({0, 0, MOUSE_LEFT}, 0));
    for (int i = 1; i < MouseQueue::CAPACITY; ++i)
        EXPECT_TRUE(queue.push({static_cast<std::int16_t>(i), 0, MOUSE_LEFT}, 0));
    EXPECT_TRUE(queue.push({200, 5, MOUSE_LEFT}, 0));
    EXPECT_EQ(queue.size(), MouseQueue::CAPACITY);
    EXPECT_FALSE(queue.push({200, 5, 0}, 0)) << "a release is never folded into a move";
    int last_x = -1;
    while (!queue.empty()) {
        last_x = queue.front().x;
        queue.pop();
    }
    EXPECT_EQ(last_x, 200);
}

} // namespace
} // namespace tarvell

/*
 * Hands messages from a reading thread to the server through a locked queue. The thread queues
 * each outcome in order, malformed ones included, and stops after queuing the end of input.
 */
#include "input_queue.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace lsp {

struct input_queue::shared {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<incoming> messages;
};

input_queue::input_queue(sys::file_handle in) : shared_(std::make_shared<shared>()) {
    // The detached thread holds its own reference to the shared state, so that state outlives the
    // queue object if the thread is still blocked in a read.
    std::thread([in, queue = shared_] {
        message_reader reader(in);
        for (;;) {
            incoming next;
            next.what = reader.next(next.body);
            const bool ended = next.what == message_reader::outcome::end;
            {
                std::lock_guard<std::mutex> held(queue->lock);
                queue->messages.push_back(std::move(next));
            }
            queue->arrived.notify_one();
            if (ended) return;
        }
    }).detach();
}

bool input_queue::wait(clock::time_point deadline, incoming &message) {
    std::unique_lock<std::mutex> held(shared_->lock);
    // The condition is tested before the deadline, so a message already queued is delivered even
    // when the deadline has passed.
    if (!shared_->arrived.wait_until(held, deadline, [&] { return !shared_->messages.empty(); }))
        return false;
    message = std::move(shared_->messages.front());
    shared_->messages.pop_front();
    return true;
}

// Once the end message has been taken nothing more arrives, and another call would block for good.
bool input_queue::wait(incoming &message) {
    std::unique_lock<std::mutex> held(shared_->lock);
    shared_->arrived.wait(held, [&] { return !shared_->messages.empty(); });
    message = std::move(shared_->messages.front());
    shared_->messages.pop_front();
    return true;
}

} // namespace lsp

#include "display/input_sink.h"

#include <atomic>

namespace w32::display {
namespace {
std::atomic<InputSink*> sink{nullptr};
}

void set_input_sink(InputSink* s) { sink.store(s, std::memory_order_release); }
InputSink* input_sink() { return sink.load(std::memory_order_acquire); }

}  // namespace w32::display

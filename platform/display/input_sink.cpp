#include "display/input_sink.h"
#include "display/input_targets.h"

#include <atomic>

namespace w32::display {
namespace {
std::atomic<InputSink*> sink{nullptr};
InputTargets* targets = nullptr;  // program's thread only
}

void set_input_sink(InputSink* s) { sink.store(s, std::memory_order_release); }
InputSink* input_sink() { return sink.load(std::memory_order_acquire); }

void set_input_targets(InputTargets* t) { targets = t; }
InputTargets* input_targets() { return targets; }

}  // namespace w32::display

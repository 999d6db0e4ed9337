// The headless presenter: nothing is shown (snapshots and tests read the
// framebuffer), and input comes from the script the process started with.
#include "display/input_player.h"
#include "display/input_sink.h"
#include "display/input_targets.h"
#include "display/presenter.h"

namespace w32::display {
namespace {

class Headless final : public Presenter {
public:
    explicit Headless(std::vector<InputStep> script) : player_(std::move(script)) {}

    const char* name() const override { return "headless"; }
    void set_title(const char*) override {}
    bool key_down(int vk) const override { return player_.key_down(vk); }

    bool program_waits() override
    {
        InputSink* sink = input_sink();
        return sink && player_.feed(*sink, input_targets(), InputPlayer::Clock::now());
    }

    void replace_screen(const std::function<void()>& swap) override { swap(); }

    bool replace_script(std::vector<InputStep> steps) override
    {
        player_ = InputPlayer(std::move(steps));
        return true;
    }

private:
    InputPlayer player_;
};

}  // namespace

std::unique_ptr<Presenter> make_headless_presenter(std::vector<InputStep> script)
{
    return std::make_unique<Headless>(std::move(script));
}

}  // namespace w32::display

#include "platform/headless/headless_host.hpp"

#include "platform/escaped_text.hpp"
#include "platform/headless/key_script.hpp"
#include "platform/machine.hpp"
#include "platform/file_calls.hpp"
#include "platform/headless/screen_text_file.hpp"
#include "platform/headless/screenshot_file.hpp"

#include <cstdlib>
#include <utility>
#include <vector>

namespace tarvell {

namespace {

class HeadlessHost final : public Host {
public:
    HeadlessHost(std::string program_name, std::vector<KeyScriptAction> script, std::string final_shot,
                 std::string final_text)
        : program_name_(std::move(program_name)), script_(std::move(script)), final_shot_(std::move(final_shot)),
          final_text_(std::move(final_text))
    {
    }

    void wait_input(Machine& machine, int timeout_ms) override
    {
        // A look without waiting takes a key when there is one, but only a
        // real wait may end the program, and shots wait for a real wait too.
        if (timeout_ms == 0 && !key_ahead())
            return;
        take_shots(machine);
        if (next_ >= script_.size()) {
            std::string message = program_name_ + ": no keys left in the key script while the program waits for one";
            if (!final_shot_.empty())
                message += "; the last screen goes to " + escaped_text(final_shot_);
            machine.halt(HEADLESS_KEYS_USED_UP_STATUS, message.c_str());
        }
        if (script_[next_].kind == KeyScriptAction::Kind::MOUSE) {
            machine.put_mouse(script_[next_].mouse);
            ++next_;
        } else if (machine.put_key(script_[next_].key)) {
            ++next_;
        }
    }

    void program_ended(Machine& machine, int) override
    {
        take_shots(machine);
        for (std::size_t i = next_; i < script_.size(); ++i) {
            if (writes_file(script_[i])) {
                report(escaped_text(script_[i].shot_file) +
                       " not written: the program ended before that point of the key script");
                shot_missing_ = true;
            }
        }
        if (!final_shot_.empty())
            write_shot(machine.screen().video, final_shot_);
        if (!final_text_.empty())
            write_text(machine, final_text_);
    }

    // A screenshot asked for and not written fails the run, whatever the
    // program's own status: a script that runs out of keys on purpose ends
    // with status 3 and would not tell a lost picture otherwise.
    int exit_status(int program_status) const override
    {
        return shot_missing_ ? HEADLESS_SHOT_MISSING_STATUS : program_status;
    }

private:
    // Whether an action writes a file (a shot or a text) rather than give
    // the program an event (a key or the mouse).
    static bool writes_file(const KeyScriptAction& action)
    {
        return action.kind == KeyScriptAction::Kind::SHOT || action.kind == KeyScriptAction::Kind::TEXT;
    }

    // Whether the script still holds a key or a mouse event (not only
    // files to write).
    bool key_ahead() const
    {
        for (std::size_t i = next_; i < script_.size(); ++i) {
            if (!writes_file(script_[i]))
                return true;
        }
        return false;
    }

    // Writes every shot and text that stands before the next key.
    void take_shots(const Machine& machine)
    {
        while (next_ < script_.size() && writes_file(script_[next_])) {
            if (script_[next_].kind == KeyScriptAction::Kind::TEXT)
                write_text(machine, script_[next_].shot_file);
            else
                write_shot(machine.screen().video, script_[next_].shot_file);
            ++next_;
        }
    }

    void write_text(const Machine& machine, const std::string& path)
    {
        std::string error;
        if (!write_screen_text(machine.video(), machine.text_layer(), path.c_str(), error)) {
            report(error);
            shot_missing_ = true;
        }
    }

    void write_shot(const FrameBuffer& screen, const std::string& path)
    {
        std::string error;
        if (!write_screen_png(host_file_calls(), screen, path.c_str(), error)) {
            report(error);
            shot_missing_ = true;
        }
    }

    void report(const std::string& text)
    {
        const std::string line = program_name_ + ": " + text + "\n";
        write_error(line.data(), line.size());
    }

    std::string program_name_;
    std::vector<KeyScriptAction> script_;
    std::size_t next_ = 0;
    std::string final_shot_;
    std::string final_text_;
    bool shot_missing_ = false; // a screenshot or a screen text
};

} // namespace

std::unique_ptr<Host> open_headless_host(const HostRequest& request, std::string& error)
{
    const Settings& settings = settings_of(request);
    std::vector<KeyScriptAction> actions;
    if (!parse_key_script(settings.key_script, actions, error)) {
        if (!settings.key_script_file.empty())
            error += " of " + escaped_text(settings.key_script_file);
        return nullptr;
    }
    const char* program_name = request.program_name;
    std::string name = program_name != nullptr && program_name[0] != '\0' ? program_name : "headless";
    return std::make_unique<HeadlessHost>(std::move(name), std::move(actions), settings.screenshot,
                                          settings.screen_text);
}

} // namespace tarvell

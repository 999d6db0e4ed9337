// The X11 presenter. Its thread owns the X connection: it scans the damaged
// part of the framebuffer out about 60 times a second (converted to the X
// visual, scaled down when the setting is larger than the X screen, sent with
// MIT-SHM where the server offers it), reads the keymap, and turns X events
// into the layer's input events. The drawing thread never waits for it: it
// only shares the damage word, the keymap bytes and the title.
#include "display/presenter.h"
#include "display/scanout.h"
#include "display/x11_keys.h"
#include "surface/surface.h"
#include "display/input_sink.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace w32::display {
namespace {

// Set when the connection to the X server broke: the display goes on
// headless, and nothing talks to the server again.
std::atomic<bool> server_lost{false};

int note_server_lost(::Display*)
{
    if (!server_lost.exchange(true, std::memory_order_acq_rel))
        std::fprintf(stderr, "w32: lost the X server; going on headless\n");
    return 0;
}

// Called where Xlib would end the process after a lost connection: returning
// lets the failed call return, and the scan-out loop, the only code that
// talks to the server, stops at its next look at server_lost.
void keep_running(::Display*, void*) {}

int shm_failed = 0;
int note_shm_error(::Display*, XErrorEvent*)
{
    shm_failed = 1;
    return 0;
}

// The presenter's window, and the handler Xlib had before ours (it ends the
// process). A request that reaches the window after another client
// destroyed it (xdotool windowclose) fails harmlessly: the DestroyNotify on
// its way ends the showing.
std::atomic<unsigned long> shown_window{0};
XErrorHandler xlib_error_handler = nullptr;
int note_x_error(::Display* d, XErrorEvent* e)
{
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) &&
        e->resourceid == shown_window.load(std::memory_order_relaxed))
        return 0;
    return xlib_error_handler ? xlib_error_handler(d, e) : 0;
}

class X11 final : public Presenter {
public:
    X11(const Surface& screen, DamageBox& damage) : screen_(screen), damage_(damage) {}

    ~X11() override
    {
        if (thread_.joinable()) {
            if (thread_.get_id() == std::this_thread::get_id()) {
                thread_.detach();  // the process is ending from the scan-out itself
                return;
            }
            const uint64_t one = 1;
            (void)!write(stop_fd_, &one, sizeof one);
            thread_.join();
        }
        // After the server went away any X request would fail again: only
        // what lives in this process is freed.
        const bool talk = !server_lost.load(std::memory_order_acquire);
        release_image(talk);
        // The screen's own rows stay mapped: the program may still draw
        // while it ends.
        release_framebuffers(talk, screen_.pixels, true);
        if (dpy_ && talk) XCloseDisplay(dpy_);
        if (stop_fd_ >= 0) close(stop_fd_);
        if (keys_fd_ >= 0) close(keys_fd_);
    }

    const char* start()
    {
        dpy_ = XOpenDisplay(nullptr);
        if (!dpy_) return "no X server answers";
        XSetIOErrorHandler(note_server_lost);
        XSetIOErrorExitHandler(dpy_, keep_running, nullptr);
        const int scr = DefaultScreen(dpy_);
        visual_ = DefaultVisual(dpy_, scr);
        depth_ = DefaultDepth(dpy_, scr);
        ::Visual* visual = visual_;
        const int depth = depth_;
        if (visual->c_class != TrueColor && visual->c_class != DirectColor) return "the X screen is not TrueColor";
        if (!layout_.set_masks(visual->red_mask, visual->green_mask, visual->blue_mask))
            return "the X visual's colour masks are not supported";
        x_screen_w_ = DisplayWidth(dpy_, scr), x_screen_h_ = DisplayHeight(dpy_, scr);
        if (const char* failure = fit_image()) return failure;

        XSetWindowAttributes attrs{};
        attrs.background_pixmap = None;
        attrs.border_pixel = 0;
        attrs.colormap = DefaultColormap(dpy_, scr);
        attrs.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                           PointerMotionMask | StructureNotifyMask;
        window_ = XCreateWindow(dpy_, RootWindow(dpy_, scr), 0, 0, unsigned(out_w_), unsigned(out_h_), 0, depth,
                                InputOutput, visual, CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask, &attrs);
        shown_window.store(window_, std::memory_order_relaxed);
        if (XErrorHandler previous = XSetErrorHandler(note_x_error); previous != note_x_error)
            xlib_error_handler = previous;
        fix_window_size();
        if (XClassHint* hint = XAllocClassHint()) {
            char name[] = "w32layer";
            hint->res_name = hint->res_class = name;
            XSetClassHint(dpy_, window_, hint);
            XFree(hint);
        }
        wm_delete_ = XInternAtom(dpy_, "WM_DELETE_WINDOW", False);
        net_wm_name_ = XInternAtom(dpy_, "_NET_WM_NAME", False);
        utf8_ = XInternAtom(dpy_, "UTF8_STRING", False);
        XSetWMProtocols(dpy_, window_, &wm_delete_, 1);
        apply_title(program_invocation_short_name);
        gc_ = XCreateGC(dpy_, window_, 0, nullptr);
        // Held keys repeat as presses only, as key-down messages repeat.
        XkbSetDetectableAutoRepeat(dpy_, True, nullptr);
        for (int vk = 1; vk < 256; ++vk) {
            int n = 0;
            for (KeySym sym : keysyms_of_vk(vk))
                if (KeyCode code = XKeysymToKeycode(dpy_, sym); code && n < 2) keycodes_[vk][n++] = code;
        }
        XMapWindow(dpy_, window_);
        XFlush(dpy_);

        stop_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        keys_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (stop_fd_ < 0 || keys_fd_ < 0) return "no eventfd";
        thread_ = std::thread([this] { run(); });
        return nullptr;
    }

    void set_title(const char* title) override
    {
        std::lock_guard<std::mutex> hold(title_lock_);
        title_ = title;
        title_new_.store(true, std::memory_order_release);
    }

    bool lost() const
    {
        return server_lost.load(std::memory_order_relaxed) || broken_.load(std::memory_order_relaxed) ||
               window_gone_.load(std::memory_order_relaxed);
    }

    const char* name() const override { return lost() ? "headless" : "x11"; }

    // Input comes from the server's thread; none once the server is gone.
    bool program_waits() override { return !lost(); }


    bool key_down(int vk) const override
    {
        if (vk <= 0 || vk > 255 || lost()) return false;
        for (KeyCode code : keycodes_[vk])
            if (code && (keymap_[code >> 3].load(std::memory_order_relaxed) >> (code & 7) & 1)) return true;
        return false;
    }

    // A reading taken just after a child program ended (Escape held to stop
    // a batch, say) must not come from a keymap read before the key went
    // down: the scan-out thread reads it now, at most a round trip away.
    void refresh_keys() override
    {
        if (lost()) return;
        std::unique_lock<std::mutex> hold(keys_lock_);
        const uint64_t asked = ++keys_asked_;
        const uint64_t one = 1;
        (void)!write(keys_fd_, &one, sizeof one);
        keys_read_.wait_for(hold, std::chrono::milliseconds(500), [&] { return keys_done_ >= asked || lost(); });
    }

    // The program's thread swaps the framebuffer while no frame reads it;
    // the window follows the new size at the next frame.
    void replace_screen(const std::function<void()>& swap) override
    {
        std::lock_guard<std::mutex> hold(frame_lock_);
        swap();
        resized_ = true;
    }

    // Where the X image's pixels are the framebuffer's (same layout, not
    // scaled, MIT-SHM at work), the framebuffer lives in a shared segment
    // and a frame is one XShmPutImage of the damaged box: no pixel passes
    // through the scan-out thread.
    uint8_t* framebuffer_memory(int width, int height, int bits, ptrdiff_t stride) override
    {
        std::lock_guard<std::mutex> hold(frame_lock_);
        if (lost() || !server_shares_ || std::getenv("W32_X11_NO_SHM")) return nullptr;
        if (width > x_screen_w_ || height > x_screen_h_) return nullptr;
        const PixelLayout& l = layout_;
        const bool same = (bits == 16 && x_bits_per_pixel_ == 16 && l.shift[0] == 11 && l.width[0] == 5 &&
                           l.shift[1] == 5 && l.width[1] == 6 && l.shift[2] == 0 && l.width[2] == 5) ||
                          (bits == 32 && x_bits_per_pixel_ == 32 && depth_ != 32 && l.shift[0] == 16 &&
                           l.width[0] == 8 && l.shift[1] == 8 && l.width[1] == 8 && l.shift[2] == 0 && l.width[2] == 8);
        if (!same || stride % (bits / 8) != 0) return nullptr;
        Framebuffer fb;
        fb.bytes = size_t(stride) * size_t(height);
        fb.info.shmid = shmget(IPC_PRIVATE, fb.bytes, IPC_CREAT | 0600);
        if (fb.info.shmid < 0) return nullptr;
        void* at = shmat(fb.info.shmid, nullptr, 0);
        if (at == reinterpret_cast<void*>(-1)) {
            shmctl(fb.info.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        fb.info.shmaddr = static_cast<char*>(at);
        fb.info.readOnly = True;
        framebuffers_.push_back(fb);
        return static_cast<uint8_t*>(at);
    }

private:
    // A setting larger than the X screen is shown scaled down, aspect kept.
    // Makes the X image and the scan-out for the screen's present size.
    const char* fit_image()
    {
        const long sw = x_screen_w_, sh = x_screen_h_;
        const long w = screen_.width, h = screen_.height;
        out_w_ = int(w), out_h_ = int(h);
        if (w > sw || h > sh) {
            if (sw * h <= sh * w) out_w_ = int(sw), out_h_ = int(std::max(1l, h * sw / w));
            else out_h_ = int(sh), out_w_ = int(std::max(1l, w * sh / h));
        }
        direct_ = false;
        if (out_w_ == screen_.width && out_h_ == screen_.height) direct_ = make_direct_image();
        if (!direct_ && !make_image(visual_, depth_)) return "no X image of the screen's size";
        x_bits_per_pixel_ = image_->bits_per_pixel;
        PixelLayout layout = layout_;
        layout.bytes = image_->bits_per_pixel / 8;
        if (layout.bytes != 2 && layout.bytes != 4) return "the X image format is not 16 or 32 bits per pixel";
        if (layout.bytes == 4 && depth_ == 32)
            layout.opaque = uint32_t(~(visual_->red_mask | visual_->green_mask | visual_->blue_mask));
        scanout_ = std::make_unique<Scanout>(screen_, out_w_, out_h_, layout);
        return nullptr;
    }

    // A monitor does not resize: the window keeps the setting's size.
    void fix_window_size()
    {
        if (XSizeHints* hints = XAllocSizeHints()) {
            hints->flags = PMinSize | PMaxSize;
            hints->min_width = hints->max_width = out_w_;
            hints->min_height = hints->max_height = out_h_;
            XSetWMNormalHints(dpy_, window_, hints);
            XFree(hints);
        }
    }

    void release_image(bool talk)
    {
        if (!image_) return;
        if (direct_) {
            // The framebuffer's segment stays attached while it is the screen's.
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
            direct_ = false;
            return;
        }
        if (shm_) {
            if (talk) XShmDetach(dpy_, &shm_info_);
            shmdt(shm_info_.shmaddr);
            image_->data = nullptr;
        }
        XDestroyImage(image_);
        image_ = nullptr;
        shm_ = false;
    }

    // After a change of setting: a new image and scan-out, the window resized.
    void follow_resize()
    {
        resized_ = false;
        scanout_.reset();
        release_image(true);
        release_framebuffers(true, screen_.pixels);
        if (const char* failure = fit_image()) {
            std::fprintf(stderr, "w32: %s after the change of setting; going on headless\n", failure);
            release_image(true);
            scanout_.reset();
            broken_.store(true, std::memory_order_relaxed);
            return;
        }
        fix_window_size();
        XResizeWindow(dpy_, window_, unsigned(out_w_), unsigned(out_h_));
        XFlush(dpy_);
        full_ = true;
    }

    // Detaches and unmaps the framebuffers that are not `keep` (the
    // screen's): a change of setting has put the screen elsewhere. With
    // keep_mapped, `keep` is only detached from the server.
    void release_framebuffers(bool talk, const uint8_t* keep, bool keep_mapped = false)
    {
        for (size_t i = 0; i < framebuffers_.size();) {
            Framebuffer& fb = framebuffers_[i];
            const bool current = reinterpret_cast<uint8_t*>(fb.info.shmaddr) == keep;
            if (current && !keep_mapped) {
                ++i;
                continue;
            }
            if (fb.attached && talk) XShmDetach(dpy_, &fb.info);
            if (!fb.removed) shmctl(fb.info.shmid, IPC_RMID, nullptr);
            if (!current) shmdt(fb.info.shmaddr);
            framebuffers_.erase(framebuffers_.begin() + ptrdiff_t(i));
        }
    }

    // An X image over the framebuffer itself, rows of the screen's stride.
    bool make_direct_image()
    {
        Framebuffer* fb = nullptr;
        for (Framebuffer& f : framebuffers_)
            if (reinterpret_cast<uint8_t*>(f.info.shmaddr) == screen_.pixels) fb = &f;
        if (!fb) return false;
        const int bytes = screen_.bits / 8;
        image_ = XShmCreateImage(dpy_, visual_, unsigned(depth_), ZPixmap, fb->info.shmaddr, &fb->info,
                                 unsigned(screen_.stride / bytes), unsigned(screen_.height));
        if (!image_) return false;
        if (image_->bytes_per_line != screen_.stride || image_->bits_per_pixel != screen_.bits) {
            image_->data = nullptr;
            XDestroyImage(image_);
            image_ = nullptr;
            return false;
        }
        if (!fb->attached) {
            shm_failed = 0;
            XErrorHandler previous = XSetErrorHandler(note_shm_error);
            const bool attached = XShmAttach(dpy_, &fb->info);
            XSync(dpy_, False);
            XSetErrorHandler(previous);
            shmctl(fb->info.shmid, IPC_RMID, nullptr);  // gone once both sides have let go
            fb->removed = true;
            fb->attached = attached && !shm_failed;
            if (!fb->attached) {
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
                return false;
            }
        }
        return true;
    }

    bool make_image(::Visual* visual, int depth)
    {
        if (XShmQueryExtension(dpy_) && !std::getenv("W32_X11_NO_SHM")) {
            image_ = XShmCreateImage(dpy_, visual, unsigned(depth), ZPixmap, nullptr, &shm_info_, unsigned(out_w_),
                                     unsigned(out_h_));
            if (image_) {
                shm_info_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(out_h_), IPC_CREAT | 0600);
                void* at = shm_info_.shmid >= 0 ? shmat(shm_info_.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
                if (at != reinterpret_cast<void*>(-1)) {
                    shm_info_.shmaddr = image_->data = static_cast<char*>(at);
                    shm_info_.readOnly = False;
                    // A remote server refuses the segment: find out before relying on it.
                    shm_failed = 0;
                    XErrorHandler previous = XSetErrorHandler(note_shm_error);
                    const bool attached = XShmAttach(dpy_, &shm_info_);
                    XSync(dpy_, False);
                    XSetErrorHandler(previous);
                    if (shm_info_.shmid >= 0) shmctl(shm_info_.shmid, IPC_RMID, nullptr);
                    if (attached && !shm_failed) {
                        shm_ = server_shares_ = true;
                        return true;
                    }
                    shmdt(at);
                } else if (shm_info_.shmid >= 0) {
                    shmctl(shm_info_.shmid, IPC_RMID, nullptr);
                }
                image_->data = nullptr;
                XDestroyImage(image_);
                image_ = nullptr;
            }
        }
        image_ = XCreateImage(dpy_, visual, unsigned(depth), ZPixmap, 0, nullptr, unsigned(out_w_), unsigned(out_h_),
                              32, 0);
        if (!image_) return false;
        image_->data = static_cast<char*>(std::calloc(size_t(image_->bytes_per_line), size_t(out_h_)));
        return image_->data != nullptr;
    }

    void present(const Box& b)
    {
        const Box o = direct_ ? b : scanout_->convert(b, reinterpret_cast<uint8_t*>(image_->data), image_->bytes_per_line);
        if (o.empty()) return;
        const unsigned w = unsigned(o.right - o.left), h = unsigned(o.bottom - o.top);
        if (shm_ || direct_) {
            // The frame's keymap reading waits for the server to have read the segment.
            XShmPutImage(dpy_, window_, gc_, image_, o.left, o.top, o.left, o.top, w, h, False);
        } else {
            XPutImage(dpy_, window_, gc_, image_, o.left, o.top, o.left, o.top, w, h);
            XFlush(dpy_);
        }
    }

    void apply_title(const char* text)
    {
        XStoreName(dpy_, window_, text);  // Latin-1, as WM_NAME is
        std::string utf8;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
            if (*p < 0x80) utf8 += char(*p);
            else utf8 += char(0xC0 | *p >> 6), utf8 += char(0x80 | (*p & 0x3F));
        }
        XChangeProperty(dpy_, window_, net_wm_name_, utf8_, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), int(utf8.size()));
    }

    void set_key_bit(unsigned code, bool down)
    {
        if (code > 255) return;
        const uint8_t bit = uint8_t(1u << (code & 7));
        if (down) keymap_[code >> 3].fetch_or(bit, std::memory_order_relaxed);
        else keymap_[code >> 3].fetch_and(uint8_t(~bit), std::memory_order_relaxed);
    }

    void handle(XEvent& e)
    {
        switch (e.type) {
        case Expose:
            full_ = true;
            break;
        case DestroyNotify:
            // Destroyed from outside: as the close button, and nothing is
            // shown or read from the server any more.
            if (e.xdestroywindow.window == window_) {
                std::fprintf(stderr, "w32: the X window was destroyed; going on headless\n");
                if (InputSink* in = input_sink()) in->close_request();
                window_gone_.store(true, std::memory_order_relaxed);
            }
            break;
        case ClientMessage:
            if (Atom(e.xclient.data.l[0]) == wm_delete_) { if (InputSink* in = input_sink()) in->close_request(); }
            break;
        case MotionNotify:
            // Moves are kept to one per frame, the latest, as the queue
            // keeps one WM_MOUSEMOVE.
            scanout_->to_screen(e.xmotion.x, e.xmotion.y, motion_x_, motion_y_);
            motion_ = true;
            break;
        case ButtonPress:
        case ButtonRelease: {
            const bool press = e.type == ButtonPress;
            UINT message = 0;
            if (e.xbutton.button == Button1) message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
            if (e.xbutton.button == Button3) message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
            if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
                // The server reports each notch of the wheel as a press and
                // release of button 4 (away) or 5 (towards): one notch each press.
                if (!press) break;
                post_motion();
                int x, y;
                scanout_->to_screen(e.xbutton.x, e.xbutton.y, x, y);
                if (InputSink* in = input_sink()) in->wheel(e.xbutton.button == Button4 ? 120 : -120, x, y);
                break;
            }
            if (!message) break;
            post_motion();
            int x, y;
            scanout_->to_screen(e.xbutton.x, e.xbutton.y, x, y);
            if (InputSink* in = input_sink()) in->mouse(message, x, y);
            break;
        }
        case KeyPress:
        case KeyRelease: {
            const bool press = e.type == KeyPress;
            set_key_bit(e.xkey.keycode, press);
            if (const int vk = vk_of_keysym(XLookupKeysym(&e.xkey, 0))) {
                // Alt, F10 and keys pressed with Alt held are system keys;
                // Alt let go after such a key is a plain key-up, so that it
                // does not open the menu bar as well.
                constexpr int kAlt = 0x12, kF10 = 0x79;
                const bool alt_held = (e.xkey.state & Mod1Mask) != 0;
                bool system = vk == kAlt || vk == kF10 || alt_held;
                if (vk == kAlt) {
                    if (press) alt_combined_ = false;
                    else if (alt_combined_) system = false;
                } else if (alt_held && press) {
                    alt_combined_ = true;
                }
                InputSink* in = input_sink();
                if (!in) break;
                const UINT message = press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
                constexpr int kShift = 0x10;
                if (vk == kShift) {
                    shift_sent_ = press;
                    in->key(message, vk);
                    break;
                }
                // A key sent to the window (XSendEvent, as xdotool type
                // --window does) may carry Shift in its state alone, with no
                // Shift key event before it: the press comes between a Shift
                // down and up of its own, so that it types what X would. A
                // Shift let go while the pointer was elsewhere is let go here.
                const bool shift = (e.xkey.state & ShiftMask) != 0;
                if (press && !shift && shift_sent_) {
                    in->key(WM_KEYUP, kShift);
                    shift_sent_ = false;
                }
                const bool own_shift = press && shift && !shift_sent_;
                if (own_shift) in->key(WM_KEYDOWN, kShift);
                in->key(message, vk);
                if (own_shift) in->key(WM_KEYUP, kShift);
            }
            break;
        }
        default:
            break;
        }
    }

    // Reads the server's keymap into the key state; false when the server is gone.
    bool read_keymap()
    {
        char keys[32];
        XQueryKeymap(dpy_, keys);
        if (lost()) return false;
        // Stored only where it changed: the drawing thread reads these bytes
        // at every look at the keyboard, and a store would take their cache
        // line from it each frame.
        for (int i = 0; i < 32; ++i)
            if (keymap_[i].load(std::memory_order_relaxed) != uint8_t(keys[i]))
                keymap_[i].store(uint8_t(keys[i]), std::memory_order_relaxed);
        return true;
    }

    void answer_key_requests()
    {
        uint64_t count;
        if (read(keys_fd_, &count, sizeof count) != sizeof count) return;
        uint64_t asked;
        {
            std::lock_guard<std::mutex> hold(keys_lock_);
            asked = keys_asked_;
        }
        read_keymap();
        {
            std::lock_guard<std::mutex> hold(keys_lock_);
            keys_done_ = asked;
        }
        keys_read_.notify_all();
    }

    void post_motion()
    {
        if (motion_)
            if (InputSink* in = input_sink()) in->mouse(WM_MOUSEMOVE, motion_x_, motion_y_);
        motion_ = false;
    }

    void run()
    {
        using clock = std::chrono::steady_clock;
        const auto period = std::chrono::microseconds(16667);
        auto next = clock::now();
        const int x_fd = ConnectionNumber(dpy_);
        for (;;) {
            {
                // Events map points through the scan-out, and frames read the
                // framebuffer: neither while the program swaps it.
                std::lock_guard<std::mutex> hold(frame_lock_);
                if (resized_ && !lost()) follow_resize();
                while (!lost() && XPending(dpy_)) {
                    XEvent e;
                    XNextEvent(dpy_, &e);
                    handle(e);
                }
                if (lost()) return;
                const auto now = clock::now();
                if (now >= next) {
                    next = std::max(next + period, now);
                    frame();
                    continue;  // the frame's round trips may have queued events
                }
            }
            const auto now = clock::now();
            pollfd fds[3] = {{x_fd, POLLIN, 0}, {stop_fd_, POLLIN, 0}, {keys_fd_, POLLIN, 0}};
            const int wait_ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
            if (poll(fds, 3, wait_ms) > 0) {
                if (fds[1].revents & POLLIN) break;
                if (fds[2].revents & POLLIN) {
                    std::lock_guard<std::mutex> hold(frame_lock_);
                    if (!lost()) answer_key_requests();
                }
            }
        }
        std::lock_guard<std::mutex> hold(frame_lock_);
        if (resized_ && !lost()) follow_resize();
        if (!lost()) frame();  // the last picture stays up while the program ends
    }

    void frame()
    {
        post_motion();
        if (title_new_.exchange(false, std::memory_order_acquire)) {
            std::string title;
            {
                std::lock_guard<std::mutex> hold(title_lock_);
                title = title_;
            }
            apply_title(title.c_str());
        }
        if (lost()) return;
        Box b = damage_.take();
        if (scanout_->follow_palette()) full_ = true;
        if (full_) b = Box{0, 0, screen_.width, screen_.height};
        full_ = false;
        // Damage from before a change to a smaller setting may reach past it.
        b.right = std::min(b.right, screen_.width), b.bottom = std::min(b.bottom, screen_.height);
        if (!b.empty()) present(b);
        // One round trip a frame: the keymap's reply comes after the server
        // has carried out the put, so the image may be written again.
        read_keymap();
    }

    const Surface& screen_;
    DamageBox& damage_;
    ::Display* dpy_ = nullptr;
    Window window_ = 0;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_info_{};
    bool shm_ = false;
    // Framebuffers handed out by framebuffer_memory (under frame_lock_);
    // the screen's is the X image itself when direct_.
    struct Framebuffer {
        XShmSegmentInfo info{};
        size_t bytes = 0;
        bool attached = false;
        bool removed = false;
    };
    std::vector<Framebuffer> framebuffers_;
    bool direct_ = false;
    bool server_shares_ = false;          // a segment was attached once: the server is local
    int x_bits_per_pixel_ = 0;
    Atom wm_delete_ = 0, net_wm_name_ = 0, utf8_ = 0;
    ::Visual* visual_ = nullptr;
    int depth_ = 0;
    PixelLayout layout_;
    long x_screen_w_ = 0, x_screen_h_ = 0;
    std::unique_ptr<Scanout> scanout_;
    int out_w_ = 0, out_h_ = 0;
    std::mutex frame_lock_;
    bool resized_ = false;                // under frame_lock_
    std::atomic<bool> broken_{false};     // no image for the new setting: shown no more
    std::atomic<bool> window_gone_{false};  // another client destroyed the window
    bool full_ = true;
    bool motion_ = false;
    bool alt_combined_ = false;          // a key went down while Alt was held
    bool shift_sent_ = false;            // the last Shift event passed on was a press
    int motion_x_ = 0, motion_y_ = 0;
    KeyCode keycodes_[256][2] = {};
    std::atomic<uint8_t> keymap_[32] = {};
    std::mutex title_lock_;
    std::string title_;
    std::atomic<bool> title_new_{false};
    int stop_fd_ = -1;
    int keys_fd_ = -1;                    // the program asks for a fresh keymap
    std::mutex keys_lock_;
    std::condition_variable keys_read_;
    uint64_t keys_asked_ = 0, keys_done_ = 0;  // under keys_lock_
    std::thread thread_;
};

}  // namespace

std::unique_ptr<Presenter> open_x11_presenter(const Surface& screen, DamageBox& damage, const char** why)
{
    auto presenter = std::make_unique<X11>(screen, damage);
    if (const char* failure = presenter->start()) {
        if (why) *why = failure;
        return nullptr;
    }
    return presenter;
}

}  // namespace w32::display

#include "ui/wayland/Compositor.h"

#include <algorithm>
#include <cstdarg>
#include <optional>
#include <string_view>
#include <vector>

#include "ext-image-capture-source-v1-client.h"
#include "ext-image-copy-capture-v1-client.h"
#include "ui/wayland/BoundedDispatch.h"
#include "ui/wayland/DisplaySocket.h"
#include "ui/wayland/FrameEvents.h"
#include "ui/wayland/OutputChoice.h"
#include "wlr-screencopy-unstable-v1-client.h"
#include "xdg-output-unstable-v1-client.h"

namespace wayland {

namespace {

using XdgOutputManager = Proxy<zxdg_output_manager_v1, zxdg_output_manager_v1_destroy>;
using XdgOutput = Proxy<zxdg_output_v1, zxdg_output_v1_destroy>;
using ScreencopyManager = Proxy<zwlr_screencopy_manager_v1, zwlr_screencopy_manager_v1_destroy>;
using ScreencopyFrame = Proxy<zwlr_screencopy_frame_v1, zwlr_screencopy_frame_v1_destroy>;
using SourceManager = Proxy<ext_output_image_capture_source_manager_v1,
                            ext_output_image_capture_source_manager_v1_destroy>;
using Source = Proxy<ext_image_capture_source_v1, ext_image_capture_source_v1_destroy>;
using CopyManager =
    Proxy<ext_image_copy_capture_manager_v1, ext_image_copy_capture_manager_v1_destroy>;
using CopySession =
    Proxy<ext_image_copy_capture_session_v1, ext_image_copy_capture_session_v1_destroy>;
using CopyFrame = Proxy<ext_image_copy_capture_frame_v1, ext_image_copy_capture_frame_v1_destroy>;

struct OutputState {
    Output output;
    XdgOutput xdg;
    // Where wl_output places it: its corner and current mode, in buffer pixels.
    int x = 0, y = 0, modeWidth = 0, modeHeight = 0, scale = 1;
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    // Where the desktop lays it out (xdg-output): what Xwayland's RandR shows.
    bool laidOut = false;
    base::Bounds logical;

    // Its size in its own pixels: what a copy of it holds, turned as shown.
    PixelSize Pixels() const { return TurnedSize(modeWidth, modeHeight, transform); }

    base::Bounds Box() const {
        if (laidOut) return logical;
        const int scaleBy = std::max(scale, 1);
        const PixelSize pixels = Pixels();
        return {x, y, pixels.width / scaleBy, pixels.height / scaleBy};
    }
};

// The handlers with empty bodies are needed too: libwayland aborts when an event arrives for a
// null entry. The table reaches up to version 4 (name, description), the highest version Global
// binds.
const wl_output_listener kOutputListener{
    .geometry =
        [](void* data, wl_output*, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t,
           std::int32_t, const char*, const char*, std::int32_t transform) {
            auto& state = *static_cast<OutputState*>(data);
            state.x = x;
            state.y = y;
            state.transform = transform;
        },
    .mode =
        [](void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
           std::int32_t) {
            // An output may announce several modes; the size of one not in use would give a wrong
            // Box.
            if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
            auto& state = *static_cast<OutputState*>(data);
            state.modeWidth = width;
            state.modeHeight = height;
        },
    .done = [](void*, wl_output*) {},
    .scale = [](void* data, wl_output*,
                std::int32_t factor) { static_cast<OutputState*>(data)->scale = factor; },
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Once either event has come, Box answers with the logical rectangle and no longer looks at mode,
// scale or transform, which the compositor has already applied to it.
const zxdg_output_v1_listener kXdgOutputListener{
    .logical_position =
        [](void* data, zxdg_output_v1*, std::int32_t x, std::int32_t y) {
            auto& state = *static_cast<OutputState*>(data);
            state.logical.left = x;
            state.logical.top = y;
            state.laidOut = true;
        },
    .logical_size =
        [](void* data, zxdg_output_v1*, std::int32_t width, std::int32_t height) {
            auto& state = *static_cast<OutputState*>(data);
            state.logical.width = width;
            state.logical.height = height;
            state.laidOut = true;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void*, zxdg_output_v1*, const char*) {},
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

// The output's own buffer, as a copy of it is written pixel for pixel: its mode, unturned
// (the frame says how it is turned).
PixelSize Mode(const OutputState& output) { return {output.modeWidth, output.modeHeight}; }

ScreencopyEvents& Screencopy(void* data) { return *static_cast<ScreencopyEvents*>(data); }
ImageCopyEvents& ImageCopy(void* data) { return *static_cast<ImageCopyEvents*>(data); }

const zwlr_screencopy_frame_v1_listener kScreencopyListener{
    .buffer = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t format, std::uint32_t width,
                 std::uint32_t height,
                 std::uint32_t stride) { Screencopy(data).Buffer(format, width, height, stride); },
    .flags = [](void* data, zwlr_screencopy_frame_v1*,
                std::uint32_t flags) { Screencopy(data).Flags(flags); },
    .ready = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                std::uint32_t) { Screencopy(data).Ready(); },
    .failed = [](void* data, zwlr_screencopy_frame_v1*) { Screencopy(data).Failed(); },
    .damage = [](void* data, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t, std::uint32_t,
                 std::uint32_t) { Screencopy(data).Damage(); },
    .linux_dmabuf = [](void*, zwlr_screencopy_frame_v1*, std::uint32_t, std::uint32_t,
                       std::uint32_t) {},
    .buffer_done = [](void* data, zwlr_screencopy_frame_v1*) { Screencopy(data).BufferDone(); },
};

const ext_image_copy_capture_session_v1_listener kSessionListener{
    .buffer_size = [](void* data, ext_image_copy_capture_session_v1*, std::uint32_t width,
                      std::uint32_t height) { ImageCopy(data).BufferSize(width, height); },
    .shm_format = [](void* data, ext_image_copy_capture_session_v1*,
                     std::uint32_t format) { ImageCopy(data).ShmFormat(format); },
    .dmabuf_device = [](void*, ext_image_copy_capture_session_v1*, wl_array*) {},
    .dmabuf_format = [](void*, ext_image_copy_capture_session_v1*, std::uint32_t, wl_array*) {},
    .done = [](void* data, ext_image_copy_capture_session_v1*) { ImageCopy(data).Done(); },
    .stopped = [](void* data, ext_image_copy_capture_session_v1*) { ImageCopy(data).Stopped(); },
};

const ext_image_copy_capture_frame_v1_listener kFrameListener{
    .transform = [](void* data, ext_image_copy_capture_frame_v1*,
                    std::uint32_t transform) { ImageCopy(data).Transform(transform); },
    .damage = [](void* data, ext_image_copy_capture_frame_v1*, std::int32_t, std::int32_t,
                 std::int32_t, std::int32_t) { ImageCopy(data).Damage(); },
    .presentation_time = [](void*, ext_image_copy_capture_frame_v1*, std::uint32_t, std::uint32_t,
                            std::uint32_t) {},
    .ready = [](void* data, ext_image_copy_capture_frame_v1*) { ImageCopy(data).Ready(); },
    .failed = [](void* data, ext_image_copy_capture_frame_v1*,
                 std::uint32_t) { ImageCopy(data).Failed(); },
};

// A wlroots copy readied ahead of the shot: its frame, which the compositor fills only once
// asked to copy, and the buffer the frame asked for.
struct ScreencopyReady {
    std::unique_ptr<ScreencopyEvents> events;  // listened to
    ScreencopyFrame frame;
    std::optional<SharedMemory> memory;
    PixelSize mode;  // the output's
};

// An ext copy readied ahead of the shot: its session, a buffer as the session's constraints
// ask, and a frame with that buffer attached, captured when asked.
struct ImageCopyReady {
    std::unique_ptr<ImageCopyEvents> events = std::make_unique<ImageCopyEvents>();  // listened to
    Source source;
    CopySession session;
    std::optional<SharedMemory> memory;
    CopyFrame frame;  // goes first
    PixelSize mode;   // the output's
};

}  // namespace

struct Compositor::State {
    Deadline deadline;
    Display display;  // first, so that it goes last
    Registry registry;
    Shm shm;
    XdgOutputManager xdgOutputs;
    ScreencopyManager screencopy;
    SourceManager sources;
    CopyManager imageCopy;
    std::vector<std::unique_ptr<OutputState>> outputs;  // listeners point at them: never moved
    Offered offered;
    // What Ready made, for the copier and monitor it was made for, and the output chosen.
    Copier readyCopier = Copier::Portal;
    base::Bounds readyMonitor;
    const OutputState* readyOutput = nullptr;
    std::unique_ptr<ScreencopyReady> screencopyReady;
    std::unique_ptr<ImageCopyReady> imageCopyReady;

    // Runs for each global the registry announces, in whatever order the compositor lists them, so
    // nothing here may rely on another global being bound already.
    static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto& self = *static_cast<State*>(data);
        const std::string_view what(interface);
        const auto bind = [&](const wl_interface* type, std::uint32_t most) {
            // Asking for more than the compositor announces is a protocol error, and more than
            // `most` could bring events the listeners have no entry for. With a limit of 4, an
            // announced 3 binds 3 and an announced 6 binds 4.
            return wl_registry_bind(registry, name, type, std::min(version, most));
        };
        // Of the managers and wl_shm the first one announced is kept; outputs are collected, one
        // entry for each.
        if (what == wl_shm_interface.name && !self.shm) {
            self.shm.reset(static_cast<wl_shm*>(bind(&wl_shm_interface, 1)));
        } else if (what == wl_output_interface.name) {
            auto output = std::make_unique<OutputState>();
            output->output.reset(static_cast<wl_output*>(bind(&wl_output_interface, 4)));
            // The listener gets the address of the OutputState itself; pushing the unique_ptr
            // afterwards moves the pointer, not the object.
            wl_output_add_listener(output->output.get(), &kOutputListener, output.get());
            self.outputs.push_back(std::move(output));
        } else if (what == zxdg_output_manager_v1_interface.name && !self.xdgOutputs) {
            self.xdgOutputs.reset(
                static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 3)));
        } else if (what == zwlr_screencopy_manager_v1_interface.name && !self.screencopy) {
            self.screencopy.reset(static_cast<zwlr_screencopy_manager_v1*>(
                bind(&zwlr_screencopy_manager_v1_interface, 3)));
            self.offered.screencopy = true;
        } else if (what == ext_output_image_capture_source_manager_v1_interface.name &&
                   !self.sources) {
            self.sources.reset(static_cast<ext_output_image_capture_source_manager_v1*>(
                bind(&ext_output_image_capture_source_manager_v1_interface, 1)));
            // Half of what the ext copy needs: Make wants this manager and the image copy manager
            // both bound.
            self.offered.outputCaptureSource = true;
        } else if (what == ext_image_copy_capture_manager_v1_interface.name && !self.imageCopy) {
            self.imageCopy.reset(static_cast<ext_image_copy_capture_manager_v1*>(
                bind(&ext_image_copy_capture_manager_v1_interface, 1)));
            self.offered.imageCopyCapture = true;
        }
    }

    static constexpr wl_registry_listener kRegistryListener{
        .global = Global,
        .global_remove = [](void*, wl_registry*, std::uint32_t) {},
    };

    void Roundtrip() { BoundedRoundtrip(display.get(), deadline); }

    template <class Done>
    void DispatchUntil(Done done) {
        wayland::DispatchUntil(display.get(), deadline, done);
    }

    // The boxes are built in the order of `outputs`, so the index chosen among them is good for
    // both. They are computed afresh on each call, from the latest events.
    OutputState& OutputAt(base::Bounds monitor) {
        std::vector<base::Bounds> boxes;
        for (const auto& output : outputs) boxes.push_back(output->Box());
        const std::optional<std::size_t> chosen = ChooseOutput(boxes, monitor);
        if (!chosen) throw CopyFailed("no output in the primary monitor's place");
        return *outputs[*chosen];
    }

    // A new frame of the output, its buffer kinds listed. Each frame copies once.
    void CaptureOutput(wl_output* output, ScreencopyReady& ready) {
        ready.frame.reset(zwlr_screencopy_manager_v1_capture_output(screencopy.get(), 0, output));
        // Before version 3 the compositor lists no end of the buffer kinds: wl_shm's is the one.
        ready.events = std::make_unique<ScreencopyEvents>(
            zwlr_screencopy_frame_v1_get_version(ready.frame.get()) >=
            ZWLR_SCREENCOPY_FRAME_V1_BUFFER_DONE_SINCE_VERSION);
        zwlr_screencopy_frame_v1_add_listener(ready.frame.get(), &kScreencopyListener,
                                              ready.events.get());
        DispatchUntil([&] { return ready.events->Listed(); });
    }

    std::unique_ptr<ScreencopyReady> ReadyScreencopy(const OutputState& chosen, bool ahead) {
        auto ready = std::make_unique<ScreencopyReady>();
        ready->mode = Mode(chosen);
        CaptureOutput(chosen.output.get(), *ready);
        const BufferShape asked = ready->events->Asked();
        CheckBuffer(asked, ready->mode);
        ready->memory.emplace(shm.get(), asked);
        if (!ahead) return ready;
        // Ahead of the shot, one copy with its picture unused: the compositor maps the buffer's
        // pages as it first writes them, one at a time, which would otherwise take most of the
        // shot's own copy.
        CopyInto(*ready);
        CaptureOutput(chosen.output.get(), *ready);
        if (ready->events->Asked() != ready->memory->shape()) {
            throw CopyFailed("the output changed meanwhile");
        }
        return ready;
    }

    // The frame copies what the output shows from this request on.
    void CopyInto(ScreencopyReady& ready) {
        ScreencopyEvents& events = *ready.events;
        events.Copy();
        if (!events.Over()) {
            zwlr_screencopy_frame_v1_copy(ready.frame.get(), ready.memory->buffer());
            DispatchUntil([&] { return events.Over(); });
        }
        if (!events.ready()) throw CopyFailed("the compositor failed the copy");
    }

    CopiedFrame Screencopy(ScreencopyReady& ready) {
        CopyInto(ready);
        return Frame(*ready.memory, ready.mode, ready.events->yInvert());
    }

    std::unique_ptr<ImageCopyReady> ReadyImageCopy(const OutputState& output) {
        auto ready = std::make_unique<ImageCopyReady>();
        ImageCopyEvents& events = *ready->events;
        ready->mode = Mode(output);
        ready->source.reset(ext_output_image_capture_source_manager_v1_create_source(
            sources.get(), output.output.get()));
        ready->session.reset(ext_image_copy_capture_manager_v1_create_session(
            imageCopy.get(), ready->source.get(), 0));
        ext_image_copy_capture_session_v1_add_listener(ready->session.get(), &kSessionListener,
                                                       &events);
        DispatchUntil([&] { return events.Listed(); });
        const BufferShape asked = events.Asked();
        CheckBuffer(asked, ready->mode);
        ready->memory.emplace(shm.get(), asked);
        events.Made();
        ready->frame.reset(ext_image_copy_capture_session_v1_create_frame(ready->session.get()));
        ext_image_copy_capture_frame_v1_add_listener(ready->frame.get(), &kFrameListener, &events);
        ext_image_copy_capture_frame_v1_attach_buffer(ready->frame.get(), ready->memory->buffer());
        ext_image_copy_capture_frame_v1_damage_buffer(ready->frame.get(), 0, 0, asked.width,
                                                      asked.height);
        // Whatever the frame says before the capture is asked for is out of order: heard now,
        // it fails the copy rather than passing for its answer.
        Roundtrip();
        return ready;
    }

    CopiedFrame ImageCopy(ImageCopyReady& ready) {
        ImageCopyEvents& events = *ready.events;
        events.Capture();
        if (!events.Over()) {
            ext_image_copy_capture_frame_v1_capture(ready.frame.get());
            DispatchUntil([&] { return events.Over(); });
        }
        if (!events.ready()) throw CopyFailed("the compositor failed the copy");
        CopiedFrame copied = Frame(*ready.memory, ready.mode, false);
        copied.view.transform = events.transform();  // the frame says how it lies
        return copied;
    }

    // Readies the copy of the output in the monitor's place; ahead of the shot, its buffer is
    // written once.
    void Make(Copier copier, base::Bounds monitor, Deadline due, bool ahead);

    // The frame read from the buffer it was written into, with the shape that buffer was made
    // from, and only at the size of the output's own buffer: one of another size is no picture
    // of it.
    static CopiedFrame Frame(SharedMemory& memory, PixelSize mode, bool yInvert) {
        CopiedFrame copied{memory.TakeMapping(), {}};
        copied.view = TakeFrame(copied.memory.bytes(), memory.shape(), mode, yInvert);
        return copied;
    }
};

Compositor::Compositor(Deadline deadline) : state_(std::make_unique<State>()) {
    state_->deadline = deadline;
    // libwayland's own complaints would add lines of their own to each failure the program
    // reports once: the copy's failure is told by CopyFailed alone.
    wl_log_set_handler_client([](const char*, va_list) {});
    Socket socket = ConnectDisplay(deadline);
    // The connection takes the socket, and closes it even where it fails.
    state_->display.reset(wl_display_connect_to_fd(socket.release()));
    if (!state_->display) throw CopyFailed("no Wayland connection");
    state_->registry.reset(wl_display_get_registry(state_->display.get()));
    wl_registry_add_listener(state_->registry.get(), &State::kRegistryListener, state_.get());
    state_->Roundtrip();  // the globals
    if (state_->xdgOutputs) {
        for (auto& output : state_->outputs) {
            output->xdg.reset(zxdg_output_manager_v1_get_xdg_output(state_->xdgOutputs.get(),
                                                                    output->output.get()));
            zxdg_output_v1_add_listener(output->xdg.get(), &kXdgOutputListener, output.get());
        }
    }
    state_->Roundtrip();  // the outputs' places
}

// The state's members go in reverse order: every proxy before the connection that made it.
Compositor::~Compositor() = default;

// Complete once the constructor has returned; the reference is into the state and lives as long as
// this object.
const Offered& Compositor::offered() const noexcept { return state_->offered; }

// If this throws, nothing counts as readied, and a later Copy with a real copier prepares for
// itself.
void Compositor::Ready(Copier copier, base::Bounds monitor, Deadline deadline) {
    state_->Make(copier, monitor, deadline, true);
}

void Compositor::State::Make(Copier copier, base::Bounds monitor, Deadline due, bool ahead) {
    deadline = due;
    readyCopier = Copier::Portal;
    screencopyReady.reset();
    imageCopyReady.reset();
    if (!shm) throw CopyFailed("no wl_shm");
    const OutputState& output = OutputAt(monitor);
    readyOutput = &output;
    switch (copier) {
        case Copier::ImageCopyCapture:
            if (!imageCopy || !sources) break;
            imageCopyReady = ReadyImageCopy(output);
            break;
        case Copier::Screencopy:
            if (!screencopy) break;
            screencopyReady = ReadyScreencopy(output, ahead);
            break;
        case Copier::Portal: break;
    }
    if (!screencopyReady && !imageCopyReady) throw CopyFailed("not offered");
    readyCopier = copier;
    readyMonitor = monitor;
}

CopiedFrame Compositor::Copy(Copier copier, base::Bounds monitor, Deadline deadline) {
    State& state = *state_;
    // What was readied serves one copy, of the same output by the same protocol.
    if (state.readyCopier != copier || state.readyMonitor != monitor) {
        state.Make(copier, monitor, deadline, false);
    }
    state.readyCopier = Copier::Portal;
    const std::unique_ptr<ScreencopyReady> screencopy = std::move(state.screencopyReady);
    const std::unique_ptr<ImageCopyReady> imageCopy = std::move(state.imageCopyReady);
    state.deadline = deadline;
    const OutputState& output = *state.readyOutput;
    CopiedFrame copied = screencopy ? state.Screencopy(*screencopy) : state.ImageCopy(*imageCopy);
    // wlroots copies the output's buffer as it stands, unturned, and says nothing of it.
    if (screencopy) copied.view.transform = output.transform;
    return copied;
}

std::vector<OutputPlace> Compositor::Outputs() const {
    std::vector<OutputPlace> places;
    for (const auto& output : state_->outputs) places.push_back({output->Box(), output->Pixels()});
    return places;
}

}  // namespace wayland

/*
 * Each picture lives in an anonymous memory file that the program maps for drawing and the
 * compositor reads through a wl_buffer. Attach marks it busy until the release event, which then
 * tells the owner, so that Toplevel::Paint can draw into it again or drop it.
 */
#include "ui/wayland/WindowBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include "base/Error.h"
#include "base/Owned.h"
#include "ui/wayland/Client.h"

namespace wayland {

namespace {

void CloseFile(int fd) noexcept { ::close(fd); }

}  // namespace

WindowBuffer::WindowBuffer(int width, int height, std::function<void()> released)
    : width_(width), height_(height), released_(std::move(released)) {
    // Four bytes a pixel, rows without padding: 800 by 600 takes 1,920,000 bytes at a stride of
    // 3,200, matching the row length Target() gives.
    size_ = static_cast<std::size_t>(width) * 4 * static_cast<std::size_t>(height);
    // The descriptor may close when the constructor ends: the mapping and the pool each keep the
    // memory alive.
    const base::Owned<int, CloseFile, -1> file(::memfd_create("snimar-window", MFD_CLOEXEC));
    if (file.get() < 0 || ::ftruncate(file.get(), static_cast<off_t>(size_)) < 0) {
        throw base::Error(base::Failure::WindowNotCreated);
    }
    void* pixels = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, file.get(), 0);
    if (pixels == MAP_FAILED) throw base::Error(base::Failure::WindowNotCreated);
    pixels_ = static_cast<std::uint32_t*>(pixels);
    wl_shm_pool* pool =
        wl_shm_create_pool(Client::Get().shm(), file.get(), static_cast<std::int32_t>(size_));
    buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, width * 4, WL_SHM_FORMAT_XRGB8888);
    // The buffer keeps the pool's memory until it is itself destroyed.
    wl_shm_pool_destroy(pool);
    static const wl_buffer_listener listener = {
        .release =
            [](void* data, wl_buffer*) {
                auto& self = *static_cast<WindowBuffer*>(data);
                // Cleared before the callback, so that a paint it leads to finds this buffer free.
                self.busy_ = false;
                self.released_();
            },
    };
    wl_buffer_add_listener(buffer_, &listener, this);
}

WindowBuffer::~WindowBuffer() {
    wl_buffer_destroy(buffer_);
    ::munmap(pixels_, size_);
}

void WindowBuffer::Attach(wl_surface* surface) {
    busy_ = true;
    wl_surface_attach(surface, buffer_, 0, 0);
}

}  // namespace wayland

/*
 * Makes the memory a frame is copied into: a memfd sized for the picture, mapped here and wrapped
 * as a wl_shm pool with one buffer at offset 0. Each step is held by an owner as soon as it
 * succeeds, so a throw part way releases what was made before it. The mapping can outlive the
 * rest, as it needs neither the file nor the buffer.
 */
#include "ui/wayland/SharedMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <limits>
#include <utility>

#include "base/Error.h"
#include "ui/wayland/CopyChoice.h"

namespace wayland {

void Disconnect(wl_display* display) noexcept { wl_display_disconnect(display); }

void ReleaseOutput(wl_output* output) noexcept {
    // Older versions lack the release request: there only the client's proxy is destroyed and the
    // compositor is not told.
    if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
        wl_output_release(output);
    } else {
        wl_output_destroy(output);
    }
}

void SharedMemory::CloseFile(int fd) noexcept { close(fd); }

Mapping::Mapping(int fd, std::size_t size) {
    // Every page made and mapped at once: otherwise the compositor's write makes each one, and
    // the program's read of the frame stops at each one again.
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, fd, 0);
    if (address == MAP_FAILED) throw CopyFailed("shared memory not mapped");
    address_ = address;
    size_ = size;
}

Mapping Mapping::Anonymous(std::size_t size) {
    Mapping mapping;
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) throw base::Error(base::Failure::NoMemoryForShot);
    mapping.address_ = address;
    mapping.size_ = size;
    return mapping;
}

// The source is left empty, so the pages are unmapped once, by the new owner.
Mapping::Mapping(Mapping&& other) noexcept
    : address_(std::exchange(other.address_, nullptr)), size_(std::exchange(other.size_, 0)) {}

Mapping::~Mapping() {
    if (address_) munmap(address_, size_);
}

SharedMemory::SharedMemory(wl_shm* shm, const BufferShape& shape) : shape_(shape) {
    const auto [width, height, stride, format] = shape;
    // Multiplied in 64 bits, as the pool's size is a signed 32-bit number: a stride of 65536 over
    // 40000 rows is 2621440000 and is refused.
    const long long size = static_cast<long long>(stride) * height;
    if (width <= 0 || height <= 0 || stride <= 0 || size > std::numeric_limits<int>::max()) {
        throw CopyFailed("a buffer of no size, or too large for a pool");
    }
    file_.reset(memfd_create("snimar-shot", MFD_CLOEXEC));
    if (!file_ || ftruncate(file_.get(), static_cast<off_t>(size)) != 0) {
        throw CopyFailed("no shared memory");
    }
    mapping_ = Mapping(file_.get(), static_cast<std::size_t>(size));
    pool_.reset(wl_shm_create_pool(shm, file_.get(), static_cast<std::int32_t>(size)));
    buffer_.reset(wl_shm_pool_create_buffer(pool_.get(), 0, width, height, stride, format));
    if (!pool_ || !buffer_) throw CopyFailed("no wl_buffer");
}

}  // namespace wayland

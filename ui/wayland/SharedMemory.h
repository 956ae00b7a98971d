#pragma once
// Memory the program shares with the compositor: an anonymous file, mapped here, handed over as
// the pool of one wl_buffer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "base/Owned.h"
#include "ui/wayland/FrameEvents.h"
#include "ui/wayland/Proxy.h"

namespace wayland {

// The file's pages in the program's address space, unmapped with it.
class Mapping {
public:
    Mapping() = default;
    Mapping(int fd, std::size_t size);
    // Memory of the program's alone, its pages made as they are first written. Throws
    // NoMemoryForShot.
    static Mapping Anonymous(std::size_t size);
    ~Mapping();
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept {
        std::swap(address_, other.address_);
        std::swap(size_, other.size_);
        return *this;
    }
    std::span<const std::byte> bytes() const noexcept {
        return {static_cast<const std::byte*>(address_), size_};
    }
    std::byte* data() const noexcept { return static_cast<std::byte*>(address_); }

private:
    void* address_ = nullptr;
    std::size_t size_ = 0;
};

class SharedMemory {
public:
    // A buffer of the shape: its height rows of stride bytes in its wl_shm format. Throws
    // CopyFailed.
    SharedMemory(wl_shm* shm, const BufferShape& shape);

    wl_buffer* buffer() const noexcept { return buffer_.get(); }
    // What it was made from, and so what its frame is read with.
    const BufferShape& shape() const noexcept { return shape_; }
    std::span<const std::byte> bytes() const noexcept { return mapping_.bytes(); }
    // The pixels, kept once the buffer and the file are gone.
    Mapping TakeMapping() noexcept { return std::move(mapping_); }

private:
    static void CloseFile(int fd) noexcept;
    BufferShape shape_;
    base::Owned<int, CloseFile, -1> file_;
    Mapping mapping_;
    ShmPool pool_;  // the compositor's side of the file, gone before the mapping
    Buffer buffer_;
};

}  // namespace wayland

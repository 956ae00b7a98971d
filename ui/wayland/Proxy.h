#pragma once
// Owners of the Wayland client's objects: each proxy destroyed (or released, for the objects whose
// protocol has a request for it) exactly once, the connection closed last.
#include <wayland-client.h>

#include "base/Owned.h"

namespace wayland {

// The generated destroy functions are static: each is called through one of ours, which a type
// in a header may name (the protocols' own, used in one file, through this template).
template <class T, auto Destroy>
void DestroyProxy(T* proxy) noexcept {
    Destroy(proxy);
}

template <class T, auto Destroy>
using Proxy = base::Owned<T*, DestroyProxy<T, Destroy>>;

void Disconnect(wl_display* display) noexcept;
void ReleaseOutput(wl_output* output) noexcept;  // the request where the version has it

inline void DestroyRegistry(wl_registry* p) noexcept { wl_registry_destroy(p); }
inline void DestroyCallback(wl_callback* p) noexcept { wl_callback_destroy(p); }
inline void DestroyShm(wl_shm* p) noexcept { wl_shm_destroy(p); }
inline void DestroyShmPool(wl_shm_pool* p) noexcept { wl_shm_pool_destroy(p); }
inline void DestroyBuffer(wl_buffer* p) noexcept { wl_buffer_destroy(p); }

using Display = base::Owned<wl_display*, Disconnect>;
using Registry = base::Owned<wl_registry*, DestroyRegistry>;
using Callback = base::Owned<wl_callback*, DestroyCallback>;
using Shm = base::Owned<wl_shm*, DestroyShm>;
using ShmPool = base::Owned<wl_shm_pool*, DestroyShmPool>;
using Buffer = base::Owned<wl_buffer*, DestroyBuffer>;
using Output = base::Owned<wl_output*, ReleaseOutput>;

}  // namespace wayland

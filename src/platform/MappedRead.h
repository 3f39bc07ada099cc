#pragma once
// Reading a file straight from its pages mapped into memory, while another program may cut the file short. A page
// past the file's new end is gone, and reading it raises a bus error for the whole process. During a mapped read
// the error ends that read, which then reports the file cut short; anywhere else it goes where it went before.
#include <type_traits>
#include <utility>

namespace qm {

namespace detail {
bool runMappedRead(void (*read)(void*), void* context);
void* leaveMappedRead();
void returnToMappedRead(void* read);
}  // namespace detail

// Runs `read`, which reads mapped pages; false when a page it read had gone because the file was cut short
// meanwhile. The read is then left where it faulted, without unwinding: the stack frames a fault can happen in
// must hold only trivially destructible objects. An exception from `read` passes through. Reads may nest.
template <class Read>
bool readMappedRange(Read&& read) {
    using R = std::remove_reference_t<Read>;
    return detail::runMappedRead([](void* context) { (*static_cast<R*>(context))(); },
                                 const_cast<void*>(static_cast<const void*>(std::addressof(read))));
}

// Code called from within a mapped read that reads no mapping (a progress window, say) runs outside it while
// this lives: a bus error there is not taken for a file cut short.
class OutsideMappedRead {
public:
    OutsideMappedRead() : read_(detail::leaveMappedRead()) {}
    ~OutsideMappedRead() { detail::returnToMappedRead(read_); }
    OutsideMappedRead(const OutsideMappedRead&) = delete;
    OutsideMappedRead& operator=(const OutsideMappedRead&) = delete;

private:
    void* read_;
};

}  // namespace qm

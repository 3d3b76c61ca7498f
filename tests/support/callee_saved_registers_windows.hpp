#pragma once
// The 64-bit Windows calling convention lets a function use xmm6-xmm15,
// rbx, rbp, rdi, rsi and r12-r15 only if it gives them back as it found
// them; compiled callers keep values there across calls. Hand-written
// assembly (ISA-L's kernels, for one) can break that rule where a C++
// sanitizer cannot see it, and the caller then fails somewhere far away.
// `call_checking_registers` puts a different value in each half of each of
// those registers, calls `fn(context)`, and says which came back changed.
//
// `fn` must not throw: the check itself has no unwind information.
// Defined in callee_saved_registers_windows.cpp.

#include <cstdint>
#include <string>

namespace brelvo::test {

/// Bits 0-9: xmm6-xmm15; bits 10-17: rbx, rsi, rdi, rbp, r12, r13, r14, r15.
extern "C" std::uint32_t brelvo_call_checking_registers(void (*fn)(void*), void* context);

/// The registers named by `changed`, for a failure message.
inline std::string changed_registers(std::uint32_t changed) {
    static const char* const names[] = {"xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14",
                                        "xmm15", "rbx", "rsi", "rdi", "rbp", "r12", "r13", "r14", "r15"};
    std::string out;
    for (int i = 0; i < 18; ++i)
        if (changed & (1u << i)) out += std::string(out.empty() ? "" : " ") + names[i];
    return out.empty() ? "none" : out;
}

/// Calls `f()` under the check; returns the mask of registers it changed.
template <class F>
std::uint32_t call_checking_registers(F& f) {
    return brelvo_call_checking_registers([](void* p) { (*static_cast<F*>(p))(); }, &f);
}

}  // namespace brelvo::test

// The register check of callee_saved_registers_windows.hpp, in assembly, as
// no compiled function can set and read registers the compiler itself uses.

#include "support/callee_saved_registers_windows.hpp"

namespace brelvo::test {

// Each register gets its own value in each 64-bit half (a register kept only
// half, or put back from the wrong slot, shows as changed), derived from one
// seed in rax: xmm(6+k) = {seed + 2k, seed + 2k + 1}, the others seed + 32 + i.
asm(R"(
    .text
    .globl brelvo_call_checking_registers
brelvo_call_checking_registers:
    pushq %rbx
    pushq %rsi
    pushq %rdi
    pushq %rbp
    pushq %r12
    pushq %r13
    pushq %r14
    pushq %r15
    subq $200, %rsp
    movdqu %xmm6, 32(%rsp)
    movdqu %xmm7, 48(%rsp)
    movdqu %xmm8, 64(%rsp)
    movdqu %xmm9, 80(%rsp)
    movdqu %xmm10, 96(%rsp)
    movdqu %xmm11, 112(%rsp)
    movdqu %xmm12, 128(%rsp)
    movdqu %xmm13, 144(%rsp)
    movdqu %xmm14, 160(%rsp)
    movdqu %xmm15, 176(%rsp)
    movq %rcx, %rax
    movq %rdx, %rcx
    movabsq $0x5a5a000000000000, %rdx
.macro BRELVO_SET_XMM reg, k
    leaq (2*\k)(%rdx), %r8
    movq %r8, \reg
    leaq (2*\k+1)(%rdx), %r8
    pinsrq $1, %r8, \reg
.endm
    BRELVO_SET_XMM %xmm6, 0
    BRELVO_SET_XMM %xmm7, 1
    BRELVO_SET_XMM %xmm8, 2
    BRELVO_SET_XMM %xmm9, 3
    BRELVO_SET_XMM %xmm10, 4
    BRELVO_SET_XMM %xmm11, 5
    BRELVO_SET_XMM %xmm12, 6
    BRELVO_SET_XMM %xmm13, 7
    BRELVO_SET_XMM %xmm14, 8
    BRELVO_SET_XMM %xmm15, 9
    leaq 32(%rdx), %rbx
    leaq 33(%rdx), %rsi
    leaq 34(%rdx), %rdi
    leaq 35(%rdx), %rbp
    leaq 36(%rdx), %r12
    leaq 37(%rdx), %r13
    leaq 38(%rdx), %r14
    leaq 39(%rdx), %r15
    callq *%rax
    xorl %eax, %eax
    movabsq $0x5a5a000000000000, %rdx
.macro BRELVO_CHECK_XMM reg, k, bit
    leaq (2*\k)(%rdx), %r8
    movq %r8, %xmm0
    leaq (2*\k+1)(%rdx), %r8
    pinsrq $1, %r8, %xmm0
    pcmpeqq \reg, %xmm0
    pmovmskb %xmm0, %r9d
    cmpl $0xffff, %r9d
    je 1f
    orl $(1 << \bit), %eax
1:
.endm
    BRELVO_CHECK_XMM %xmm6, 0, 0
    BRELVO_CHECK_XMM %xmm7, 1, 1
    BRELVO_CHECK_XMM %xmm8, 2, 2
    BRELVO_CHECK_XMM %xmm9, 3, 3
    BRELVO_CHECK_XMM %xmm10, 4, 4
    BRELVO_CHECK_XMM %xmm11, 5, 5
    BRELVO_CHECK_XMM %xmm12, 6, 6
    BRELVO_CHECK_XMM %xmm13, 7, 7
    BRELVO_CHECK_XMM %xmm14, 8, 8
    BRELVO_CHECK_XMM %xmm15, 9, 9
.macro BRELVO_CHECK_GPR reg, i, bit
    leaq (32+\i)(%rdx), %r8
    cmpq %r8, \reg
    je 1f
    orl $(1 << \bit), %eax
1:
.endm
    BRELVO_CHECK_GPR %rbx, 0, 10
    BRELVO_CHECK_GPR %rsi, 1, 11
    BRELVO_CHECK_GPR %rdi, 2, 12
    BRELVO_CHECK_GPR %rbp, 3, 13
    BRELVO_CHECK_GPR %r12, 4, 14
    BRELVO_CHECK_GPR %r13, 5, 15
    BRELVO_CHECK_GPR %r14, 6, 16
    BRELVO_CHECK_GPR %r15, 7, 17
    movdqu 32(%rsp), %xmm6
    movdqu 48(%rsp), %xmm7
    movdqu 64(%rsp), %xmm8
    movdqu 80(%rsp), %xmm9
    movdqu 96(%rsp), %xmm10
    movdqu 112(%rsp), %xmm11
    movdqu 128(%rsp), %xmm12
    movdqu 144(%rsp), %xmm13
    movdqu 160(%rsp), %xmm14
    movdqu 176(%rsp), %xmm15
    addq $200, %rsp
    popq %r15
    popq %r14
    popq %r13
    popq %r12
    popq %rbp
    popq %rdi
    popq %rsi
    popq %rbx
    retq
)");

}  // namespace brelvo::test

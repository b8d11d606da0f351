/* One call into an export the way the host's compiler makes it: the first
   three arguments in EAX, EDX and ECX, the rest pushed in declaration order
   (the last at the lowest address), the callee removing them; the stack at
   the call aligned to 4 bytes only; EBX, ESI, EDI and EBP holding sentinels
   that must come back unchanged.

   uint32_t krv_call(void* fn, const uint32_t regs[3], const uint32_t* stack,
                     int count, uint32_t* problems);
   problems gets bit 0 when ESP came back wrong, bit 1..3 for EBX, ESI, EDI,
   bit 4 for EBP. The result is EAX after the call. */
        .text
        .globl  _krv_call
_krv_call:
        pushl   %ebp
        movl    %esp, %ebp
        pushl   %ebx
        pushl   %esi
        pushl   %edi

        movl    8(%ebp), %eax
        movl    %eax, krv_fn
        movl    %ebp, krv_saved_ebp

        /* Off a 16-byte boundary by 4, whatever the caller had. */
        andl    $-16, %esp
        subl    $12, %esp

        movl    16(%ebp), %esi
        movl    20(%ebp), %ecx
        xorl    %edx, %edx
1:      cmpl    %ecx, %edx
        jge     2f
        pushl   (%esi,%edx,4)
        incl    %edx
        jmp     1b
2:
        /* What ESP must be once the callee has removed its arguments. */
        leal    (%esp,%ecx,4), %eax
        movl    %eax, krv_expected_esp

        movl    12(%ebp), %eax
        movl    4(%eax), %edx
        movl    8(%eax), %ecx
        movl    (%eax), %eax
        movl    $0x11111111, %ebx
        movl    $0x22222222, %esi
        movl    $0x33333333, %edi
        movl    $0x44444444, %ebp
        call    *krv_fn

        xorl    %ecx, %ecx
        cmpl    krv_expected_esp, %esp
        je      3f
        orl     $1, %ecx
3:      cmpl    $0x11111111, %ebx
        je      4f
        orl     $2, %ecx
4:      cmpl    $0x22222222, %esi
        je      5f
        orl     $4, %ecx
5:      cmpl    $0x33333333, %edi
        je      6f
        orl     $8, %ecx
6:      cmpl    $0x44444444, %ebp
        je      7f
        orl     $16, %ecx
7:
        movl    krv_saved_ebp, %ebp
        movl    24(%ebp), %edx
        movl    %ecx, (%edx)
        leal    -12(%ebp), %esp
        popl    %edi
        popl    %esi
        popl    %ebx
        popl    %ebp
        ret

        .bss
        .align  4
krv_fn:             .space 4
krv_saved_ebp:      .space 4
krv_expected_esp:   .space 4

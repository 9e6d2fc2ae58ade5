        nam     greeting
        ttl     Macros, local labels, long names, strings and shifts
*
* Sends a greeting through an ACIA, one character at a time, after the
* two bytes of its address, high byte first, so that the receiver can
* tell which message came. A macro waits for a status bit, another sends
* a character and uses the first; each expansion has local labels of its
* own, so the 1$ of a body and the 1$ of the loop that calls it never
* meet. OPT LONG keeps the register names whole. Assemble it with the
* listing to see the expansions: asm-a greeting.asm - s
*
        opt     long

acia_control_register   equ     $8000
acia_data_register      equ     $8001
acia_transmit_empty     equ     %00000010
* The control register's fields: a master reset, then the clock divided
* by 16 with eight data bits and one stop bit in bits 4 to 2.
acia_master_reset       equ     %11
acia_clock_divide_16    equ     %01
acia_eight_bits_one_stop equ    %101<<2

* waitbit MASK,ADDRESS: wait until a bit of MASK is set at ADDRESS.
waitbit macro
1$      ldab    \2
        bitb    #\1
        beq     1$
        endm

* putc: send accumulator A once the transmitter is empty.
putc    macro
        waitbit acia_transmit_empty,acia_control_register
        staa    acia_data_register
        endm

        org     $c000
start   lds     #$00ff
        ldaa    #acia_master_reset
        staa    acia_control_register
        ldaa    #acia_eight_bits_one_stop|acia_clock_divide_16
        staa    acia_control_register
        ldaa    #greeting>>8    the address, high byte first
        putc
        ldaa    #greeting&$ff
        putc
        ldx     #greeting
1$      ldaa    0,x             the next character, 0 at the end
        beq     2$
        putc
        inx
        bra     1$              the loop's 1$, not the one of waitbit
2$      bra     2$

greeting fcb    "Hello\r\n\0"

        end     start
